// The untruncated small level loads whole, and every truncated prefix of it loads cleanly:
// either a (short) level or an empty, refused one, never a crash, a hang or a read out of bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "io/files.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

// Loads `bytes` cut to `n` bytes from memory.
LoadOutcome loadBytes(Level &level, const std::vector<uint8_t> &bytes, size_t n,
                      const ByteString &upperPath) {
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)n);
    if (n) std::memcpy(buffer.data(), bytes.data(), n);
    return runLoadDriverOnBuffer(level, buffer, upperPath);
}

// Loads `bytes` cut to `n` bytes and checks the two allowed outcomes.
void loadPrefix(Level &level, const std::vector<uint8_t> &bytes, size_t n, const ByteString &upperPath) {
    LoadOutcome outcome = loadBytes(level, bytes, n, upperPath);
    ASSERT_EQ(level.loadInProgress.load(), 0) << n;
    if (outcome.loaded) {
        ASSERT_EQ(level.levelReady.load(), 1) << n;
        ASSERT_EQ(level.texturePageCount, level.texturePages.count()) << n;
        ASSERT_LE(level.keyframeOffsets.count(), 2 * level.frames.count() + 65536) << n;
    } else {
        ASSERT_TRUE(levelIsEmpty(level)) << n;
    }
}

// The whole file loads with everything `desc` holds: the prefixes' refusals mean nothing from a
// loader that refuses every file.
void expectWholeFileLoads(const std::vector<uint8_t> &bytes, const ByteString &upperPath,
                          const levelgen::LevelDesc &desc) {
    auto level = newLevel();
    LoadOutcome outcome = loadBytes(*level, bytes, bytes.size(), upperPath);
    ASSERT_TRUE(outcome.loaded) << (outcome.message ? outcome.message : "");
    EXPECT_EQ(level->levelReady.load(), 1);
    EXPECT_EQ(roomCount(*level), (int32_t)desc.rooms.size());
    EXPECT_EQ(level->items.count(), (int32_t)desc.items.size());
    EXPECT_EQ(level->animations.count(), (int32_t)desc.animations.size());
    EXPECT_EQ(level->texturePageCount, (int32_t)desc.pages.size());
}

// The tiny level without its page: page bytes are plain blocks (a stride through them follows),
// and building pages for thousands of prefixes would only cost time.
levelgen::LevelDesc pagelessLevel() {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    d.pages.clear();
    return d;
}

const Format kLayouts[] = {Format::PHD, Format::TUB, Format::TR2, Format::TR3_38, Format::TR4, Format::TRC};

class EveryPrefix : public ::testing::TestWithParam<Format> {};

TEST_P(EveryPrefix, LoadsOrRefusesCleanly) {
    Format format = GetParam();
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(pagelessLevel(), format, {}, &layout);
    ByteString upper = toUpper(ByteString(("prefix" + levelgen::extensionFor(format)).c_str()));
    expectWholeFileLoads(bytes, upper, pagelessLevel());
    if (HasFatalFailure()) return;
    // The light map and the zlib chunks are plain blocks too (the level data inside chunk D
    // has its own test below).
    size_t plainFrom = SIZE_MAX, plainTo = 0, stride = 97;
    int generation = levelgen::generationOf(format);
    if (generation == 1) {
        plainFrom = layout.at("lightmap") + 16;
        plainTo = (format == Format::PHD ? layout.at("palette") : layout.at("end")) - 8;
        stride = 997;
    } else if (generation >= 4) {
        plainFrom = layout.at("chunkA") + 16;
        plainTo = (generation == 4 ? layout.at("end") : layout.at("rooms") - 44) - 8;
    }
    auto level = newLevel();
    for (size_t n = 0; n <= bytes.size(); ++n) {
        if (n > plainFrom && n < plainTo) n = std::min(plainTo, n + stride);
        loadPrefix(*level, bytes, n, upper);
        if (HasFatalFailure()) return;
    }
}

// Cuts through the texture pages and the zlib chunks of a level that has one.
TEST_P(EveryPrefix, ThroughThePages) {
    Format format = GetParam();
    std::vector<uint8_t> bytes = levelgen::writeLevel(levelgen::tinyLevel(), format);
    ByteString upper = toUpper(ByteString(("prefix" + levelgen::extensionFor(format)).c_str()));
    expectWholeFileLoads(bytes, upper, levelgen::tinyLevel());
    if (HasFatalFailure()) return;
    auto level = newLevel();
    size_t stride = levelgen::generationOf(format) >= 4 ? 61 : 4093;
    for (size_t n = 0; n <= bytes.size(); n += stride) {
        loadPrefix(*level, bytes, n, upper);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryPrefix, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Format> &info) {
                             return levelgen::formatName(info.param);
                         });

// The level data of a .TR4 file sits inside chunk D: every prefix of the inflated data, packed
// again, must load as cleanly as a short file of the other generations.
TEST(EveryPrefix, FourthGenerationLevelData) {
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(pagelessLevel(), Format::TR4, {}, &layout);
    size_t at = layout.at("chunkD");
    uint32_t size, packedSize;
    std::memcpy(&size, bytes.data() + at, 4);
    std::memcpy(&packedSize, bytes.data() + at + 4, 4);
    std::vector<uint8_t> data(size);
    uLongf got = size;
    ASSERT_EQ(uncompress(data.data(), &got, bytes.data() + at + 8, packedSize), Z_OK);
    ByteString upper("PREFIX.TR4");
    auto level = newLevel();
    for (size_t n = 0; n <= data.size(); ++n) {
        std::vector<uint8_t> packed(compressBound((uLong)n) + 8);
        uLongf length = packed.size() - 8;
        ASSERT_EQ(compress(packed.data() + 8, &length, data.data(), (uLong)n), Z_OK);
        uint32_t sizes[2] = {(uint32_t)n, (uint32_t)length};
        std::memcpy(packed.data(), sizes, 8);
        packed.resize(length + 8);
        std::vector<uint8_t> file(bytes.begin(), bytes.begin() + (long)at);
        file.insert(file.end(), packed.begin(), packed.end());
        loadPrefix(*level, file, file.size(), upper);
        if (HasFatalFailure()) return;
        EXPECT_EQ(level->levelReady.load(), 1) << n;
    }
}

} // namespace
