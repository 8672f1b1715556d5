// Files the format check or the fourth-generation loader refuse, each with its message: the
// check's refusals keep a level loaded before, the loader's leave an empty one. And the page count rules of
// chunks A and B.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "level/loaders.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

struct RefusalCase {
    const char *name;
    Format format;
    char badChunk;         // 0 or the chunk whose bytes do not inflate
    const char *extension; // null: the format's own
    const char *message;   // shown to the user (the last progress text for silent refusals)
    const char *reason;    // the outcome's message
    bool recognised;       // the format check accepted the version word
};

const RefusalCase kRefusals[] = {
    {"encrypted", Format::TR4, 'A', nullptr, kTr4Encrypted, kTr4Encrypted, true},
    {"hub", Format::TR4, 'C', nullptr, kTr4Hub, kTr4Hub, true},
    {"chunkB", Format::TR4, 'B', nullptr, kLoadingTextures, kTr4PagesBroken, true},
    {"chunkD", Format::TR4, 'D', nullptr, kLoadingTextures, kTr4DataBroken, true},
    {"tr4WordUnderPhd", Format::TR4, 0, ".phd", kUnknownFileType, kUnknownFileType, false},
    {"tr4WordUnderTr2", Format::TR4, 0, ".TR2", kUnknownFileType, kUnknownFileType, false},
    // .TRC bytes under .TR4: no zlib chunk where chunk D should be.
    {"trcBytesUnderTr4", Format::TRC, 0, ".tr4", kLoadingTextures, kTr4DataBroken, true},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, LeavesAnEmptyLevelAndItsMessage) {
    const RefusalCase &c = GetParam();
    auto level = newLevel();
    // A level loaded before must be gone afterwards.
    ASSERT_TRUE(loadFormat(*level, levelgen::tinyLevel(), Format::TR2).loaded);
    levelgen::Breakage breakage;
    breakage.badChunk = c.badChunk;
    std::string name =
        std::string("refused_") + c.name + (c.extension ? c.extension : levelgen::extensionFor(c.format));
    LoadOutcome outcome =
        loadNamed(*level, name, levelgen::writeLevel(levelgen::demoLevel(), c.format, breakage));
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.recognised, c.recognised);
    EXPECT_STREQ(outcome.message, c.reason);
    EXPECT_STREQ(testProgress.text.load(), c.message);
    EXPECT_EQ(testProgress.frames.load(), c.message == kUnknownFileType ? 500 : 120);
    EXPECT_EQ(level->loadInProgress.load(), 0);
    if (!c.recognised) {
        // Judged before anything was emptied: the level shown before stays.
        EXPECT_FALSE(levelIsEmpty(*level));
        EXPECT_EQ(level->generation, 2);
        return;
    }
    EXPECT_TRUE(levelIsEmpty(*level));
    // The statistics line reads the page count: it must not keep the previous level's.
    EXPECT_EQ(levelCounts(*level).texturePages, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(Refusal, UnknownVersionAndUnreadablePaths) {
    auto level = newLevel();
    std::vector<uint8_t> junk = {'A', 'B', 'C', 'D', 1, 2, 3, 4};
    std::string tr4 = writeTemp("good.tr4", levelgen::writeLevel(levelgen::tinyLevel(), Format::TR4));
    struct {
        std::string path;
        const char *starts; // the message begins with this
    } cases[] = {
        {writeTemp("junk.tr4", junk), kUnknownFileType},
        {writeTemp("empty.phd", {}), kUnknownFileType},
        {tempDir() + "/no_such_file.tr4", "Cannot open "},
        {tempDir(), "Cannot open "},            // a folder
        {"archive.zip|" + tr4, "Cannot open "}, // no such archive
    };
    for (const auto &c : cases) {
        // The check judges the file before anything is emptied: a refusal keeps the level.
        ASSERT_TRUE(loadFormat(*level, levelgen::tinyLevel(), Format::TR4).loaded);
        LoadOutcome outcome = runFormatCheck(*level, ByteString(c.path.c_str()));
        EXPECT_FALSE(outcome.loaded) << c.path;
        ASSERT_TRUE(outcome.message) << c.path;
        EXPECT_EQ(std::string(outcome.message).rfind(c.starts, 0), 0u) << outcome.message;
        EXPECT_STREQ(testProgress.text.load(), outcome.message) << c.path;
        EXPECT_EQ(testProgress.frames.load(), 500) << c.path;
        EXPECT_FALSE(levelIsEmpty(*level)) << c.path;
    }
}

// Upper-case and lower-case extensions alike; the path itself is opened as given.
TEST(Refusal, ExtensionsMatchInAnyCase) {
    std::vector<uint8_t> tr4 = levelgen::writeLevel(levelgen::tinyLevel(), Format::TR4);
    std::vector<uint8_t> trc = levelgen::writeLevel(levelgen::tinyLevel(), Format::TRC);
    std::vector<uint8_t> tub = levelgen::writeLevel(levelgen::tinyLevel(), Format::TUB);
    struct {
        const char *name;
        const std::vector<uint8_t> *bytes;
        int generation;
    } cases[] = {{"Lower.tr4", &tr4, 4}, {"UPPER.TR4", &tr4, 4}, {"Mixed.Tr4", &tr4, 4},
                 {"lower.trc", &trc, 5}, {"Level.TRC", &trc, 5}, {"addon.tub", &tub, 1}};
    for (const auto &c : cases) {
        auto level = newLevel();
        LoadOutcome outcome = loadNamed(*level, c.name, *c.bytes);
        EXPECT_TRUE(outcome.loaded) << c.name;
        EXPECT_EQ(level->generation, c.generation) << c.name;
        EXPECT_EQ(level->items.count(), 1) << c.name;
    }
}

// --- chunk A and chunk B page counts ---------------------------------------------------------

std::vector<uint8_t> zlibChunk(uint32_t size) {
    std::vector<uint8_t> raw(size, 0x55), packed(compressBound(size));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, raw.data(), size);
    packed.resize(packedSize);
    std::vector<uint8_t> chunk(8);
    std::memcpy(chunk.data(), &size, 4);
    uint32_t c = (uint32_t)packedSize;
    std::memcpy(chunk.data() + 4, &c, 4);
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    return chunk;
}

// A .TR4 file of `pagesInA` pages whose chunk B is replaced by one of `pagesInB` pages.
std::vector<uint8_t> withChunkB(int pagesInA, int pagesInB) {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    while ((int)d.pages.size() < pagesInA)
        d.pages.push_back(d.pages[0]);
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(d, Format::TR4, {}, &layout);
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + (long)layout.at("chunkB"));
    std::vector<uint8_t> b = zlibChunk((uint32_t)pagesInB * 131072);
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), bytes.begin() + (long)layout.at("chunkC"), bytes.end());
    return out;
}

TEST(PageCount, ChunkBGivesTheCountAndChunkABoundsIt) {
    struct {
        int inA, inB, expected;
    } cases[] = {{7, 5, 5}, {2, 5, 2}, {3, 3, 3}, {1, 0, 0}};
    for (const auto &c : cases) {
        auto level = newLevel();
        ASSERT_TRUE(loadNamed(*level, "pages.tr4", withChunkB(c.inA, c.inB)).loaded) << c.inA << " " << c.inB;
        EXPECT_EQ(level->texturePageCount, c.expected) << c.inA << " " << c.inB;
        EXPECT_EQ(level->texturePages.count(), c.expected);
        EXPECT_EQ(level->items.count(), 1);
    }
}

// Chunks A, B and C with compressed size 0 are left empty and do not fail; chunk D does.
TEST(PageCount, EmptyChunks) {
    for (char chunk : {'A', 'B', 'C', 'D'}) {
        levelgen::Breakage breakage;
        breakage.emptyChunk = chunk;
        auto level = newLevel();
        LoadOutcome outcome = loadFormat(*level, levelgen::tinyLevel(), Format::TR4, breakage);
        EXPECT_EQ(outcome.loaded, chunk != 'D') << chunk;
        // An empty chunk A holds no pages; chunk B's size field still gives the count.
        if (chunk != 'D') {
            EXPECT_EQ(level->texturePageCount, chunk == 'A' ? 0 : 1) << chunk;
        }
    }
}

// The fifth generation does not act on chunks that fail.
TEST(PageCount, FifthGenerationIgnoresBrokenChunks) {
    for (char chunk : {'A', 'B', 'C'}) {
        levelgen::Breakage breakage;
        breakage.badChunk = chunk;
        auto level = newLevel();
        EXPECT_TRUE(loadFormat(*level, levelgen::tinyLevel(), Format::TRC, breakage).loaded) << chunk;
        EXPECT_EQ(level->items.count(), 1) << chunk;
    }
}

// inflateChunk on its own: a clean stream, a truncated one, garbage, and a header that claims
// far more than the data gives (which must not be allocated up front).
TEST(InflateChunk, Results) {
    std::vector<uint8_t> chunk = zlibChunk(300000);
    const uint8_t *data = chunk.data() + 8;
    uint32_t packed = (uint32_t)chunk.size() - 8;
    DynArray<uint8_t> out(0, 2048, 1);
    EXPECT_EQ(inflateChunk(data, packed, 300000, out), 0);
    EXPECT_EQ(out.count(), 300000);
    EXPECT_EQ(out[299999], 0x55);
    EXPECT_NE(inflateChunk(data, packed / 2, 300000, out), 0);
    EXPECT_NE(inflateChunk(data, packed, 1000, out), 0); // too little room
    const uint8_t junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_NE(inflateChunk(junk, sizeof junk, 300000, out), 0);
    EXPECT_EQ(inflateChunk(data, packed, 0xFFFFFFF0u, out), 0);
    EXPECT_EQ(out.count(), 300000);
    EXPECT_LT(out.capacity(), 4 * 300000);
    // Only checked: the same results, nothing kept.
    DynArray<uint8_t> window(0, 2048, 1);
    EXPECT_EQ(inflateChunk(data, packed, 300000, window, false), 0);
    EXPECT_EQ(window.count(), 0);
    EXPECT_LE(window.capacity(), 300000);
    EXPECT_NE(inflateChunk(data, packed, 1000, window, false), 0);
    EXPECT_NE(inflateChunk(data, packed / 2, 300000, window, false), 0);
}

} // namespace
