// Every truncated prefix of a valid small level loads cleanly: either a (short) level or an
// empty, refused one, never a crash, a hang or a read out of bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "io/files.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

// Loads `bytes` cut to `n` bytes from memory and checks the two allowed outcomes.
void loadPrefix(Level &level, const std::vector<uint8_t> &bytes, size_t n, const ByteString &upperPath) {
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)n);
    if (n) std::memcpy(buffer.data(), bytes.data(), n);
    LoadOutcome outcome = runLoadDriverOnBuffer(level, buffer, upperPath);
    ASSERT_EQ(level.loadInProgress.load(), 0) << n;
    if (outcome.loaded) {
        ASSERT_EQ(level.levelReady.load(), 1) << n;
        ASSERT_EQ(level.texturePageCount, level.texturePages.count()) << n;
        ASSERT_LE(level.keyframeOffsets.count(), 2 * level.frames.count() + 65536) << n;
    } else {
        ASSERT_TRUE(levelIsEmpty(level)) << n;
    }
}

class EveryPrefix : public ::testing::TestWithParam<Format> {};

TEST_P(EveryPrefix, LoadsOrRefusesCleanly) {
    Format format = GetParam();
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(levelgen::tinyLevel(), format, {}, &layout);
    ByteString upper = toUpper(ByteString(("prefix" + levelgen::extensionFor(format)).c_str()));
    // Texel bytes, compressed chunks and the light map are plain blocks: a stride through them
    // is enough; every byte of the structured parts is a cut point.
    struct Range {
        size_t from, to, stride;
    };
    std::vector<Range> plain;
    int generation = levelgen::generationOf(format);
    if (generation <= 3) plain.push_back({layout.at("pages") + 16, layout.at("rooms") - 8, 4093});
    if (generation >= 4) {
        plain.push_back({layout.at("chunkA") + 16, layout.at("chunkB") - 8, 97});
        plain.push_back({layout.at("chunkB") + 16, layout.at("chunkC") - 8, 97});
        size_t cEnd = generation == 4 ? layout.at("chunkD") : layout.at("rooms") - 44;
        plain.push_back({layout.at("chunkC") + 16, cEnd - 8, 97});
        if (generation == 4) plain.push_back({layout.at("chunkD") + 16, layout.at("sound") - 8, 97});
    }
    if (generation == 1) {
        size_t lightEnd = format == Format::PHD ? layout.at("palette") : layout.at("end");
        plain.push_back({layout.at("lightmap") + 16, lightEnd - 8, 997});
    }
    auto level = newLevel();
    for (size_t n = 0; n <= bytes.size(); ++n) {
        for (const Range &range : plain)
            if (n > range.from && n < range.to) n = std::min(range.to, n + range.stride);
        loadPrefix(*level, bytes, n, upper);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryPrefix,
                         ::testing::Values(Format::PHD, Format::TUB, Format::TR2, Format::TR3_38, Format::TR4,
                                           Format::TRC),
                         [](const ::testing::TestParamInfo<Format> &info) { return levelgen::formatName(info.param); });

// The level data of a .TR4 file sits inside chunk D: every prefix of the inflated data, packed
// again, must load as cleanly as a short file of the other generations.
TEST(EveryPrefix, FourthGenerationLevelData) {
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(levelgen::tinyLevel(), Format::TR4, {}, &layout);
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

}  // namespace
