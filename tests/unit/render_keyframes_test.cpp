// The renderer's pure parts: keyframe rotation words of every generation and the animated
// texture ranges, on Levels filled by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "level/level.h"
#include "render/meshes.h"
#include "render/render_level.h"
#include "sim/sim_state.h"
#include "sim/world_step.h"

namespace {

// Builds a Level holding only a generation and frame words, so a cursor of 0 lands on the first
// word given. Words are passed unsigned so that patterns with the top bit set, such as 0x8400, can
// be written plainly; the cast to int16_t keeps their bits.
std::unique_ptr<Level> withFrames(int generation, std::vector<uint16_t> words) {
    auto level = std::make_unique<Level>();
    level->generation = generation;
    for (uint16_t w : words)
        level->frames.append(static_cast<int16_t>(w));
    return level;
}

// The top two bits of the first word choose the layout from generation 2 on: 10 is y alone, 01 is
// x alone, 11 is z alone, and 00 is a pair of words with all three angles. Generation 1 has no
// such bits and takes two words.
TEST(RenderKeyframes, RotationWordsOfEveryGeneration) {
    struct Case {
        const char *name;
        int generation;
        std::vector<uint16_t> words;
        int used; // words consumed
        // Expected angles in degrees, in the order y, x, z. A 10-bit angle is scaled by 360/1024
        // and a 12-bit one by 360/4096, so 256 and 1024 both come to 90.
        float y, x, z;
        // Says which axes the words supplied, apart from their value: the generation 2 single y
        // has an angle of 0 and still sets useY.
        bool useY, useX, useZ;
    };
    // The pair is 0x0804, 0x0040: x is 0x0804 >> 4 = 128, or 45 degrees, and y is 4 << 6 = 256, or
    // 90. The generation 1 row works out to the same two words in the opposite order, low word
    // first.
    const Case cases[] = {
        {"gen 4 single y: 0x8400 is 1024/4096 of a turn", 4, {0x8400}, 1, 90, 0, 0, true, false, false},
        {"gen 2 single y: only the low 10 bits count", 2, {0x8400}, 1, 0, 0, 0, true, false, false},
        {"gen 3 single x", 3, {0x4100}, 1, 0, 90, 0, false, true, false},
        {"gen 5 single z, 12 bits", 5, {0xC800}, 1, 0, 0, 180, false, false, true},
        // x = 128, y = 256 (0x100), z = 64: w = x << 4 | y >> 6, w2 = (y & 63) << 10 | z
        {"gen 2 pair", 2, {128 << 4 | 4, 64}, 2, 90, 45, 22.5f, true, true, true},
        {"gen 4 pair keeps 10-bit angles", 4, {128 << 4 | 4, 64}, 2, 90, 45, 22.5f, true, true, true},
        // r = w1 * 65536 + w0: y bits 10-19, x bits 20-29, z bits 0-9
        {"gen 1 packed",
         1,
         {(256 << 10 | 64) & 0xFFFF, (128 << 4) | (256 >> 6)},
         2,
         90,
         45,
         22.5f,
         true,
         true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = withFrames(c.generation, c.words);
        int64_t cursor = 0;
        MeshRotation r;
        ASSERT_TRUE(readMeshRotation(*level, cursor, r));
        // The cursor is advanced by the words read, one or two, so that the next rotation can be
        // read from where this one ended.
        EXPECT_EQ(cursor, c.used);
        EXPECT_FLOAT_EQ(r.y, c.y);
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.z, c.z);
        EXPECT_EQ(r.useY, c.useY);
        EXPECT_EQ(r.useX, c.useX);
        EXPECT_EQ(r.useZ, c.useZ);
    }
}

TEST(RenderKeyframes, RotationPastTheFramesIsRefused) {
    for (int generation : {1, 2, 4}) {
        auto level = withFrames(generation, {0x0001}); // a pair (or gen-1 packed) missing its second word
        int64_t cursor = 0;
        MeshRotation r;
        EXPECT_FALSE(readMeshRotation(*level, cursor, r));
        // Starts beyond the single word, so here even the first read has to be refused. Setting
        // the cursor again keeps this check independent of what the refused call left in it.
        cursor = 5;
        EXPECT_FALSE(readMeshRotation(*level, cursor, r));
    }
}

// Corner 0's u tells the rectangles apart.
std::unique_ptr<Level> withRects(int count, std::vector<uint16_t> words) {
    auto level = std::make_unique<Level>();
    for (int i = 0; i < count; ++i) {
        TextureRect t;
        for (TextureCorner &c : t.corners)
            c.u = float(i), c.xPixel = uint8_t(i);
        level->textureRects.append(t);
    }
    // This counts the words, not the ranges; the number of ranges is the first word itself.
    level->animatedTextureCount = int32_t(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        level->animatedTextures[i] = words[i];
    return level;
}

// Gives, for each slot of the table, the number of the rectangle whose corners lie there now. An
// untouched table reads 0, 1, 2 and so on.
std::vector<int> cornerOwners(const Level &level) {
    std::vector<int> out;
    for (const TextureRect &t : level.textureRects) {
        EXPECT_EQ(t.corners[3].xPixel, uint8_t(t.corners[0].u)); // all 48 bytes move together
        out.push_back(int(t.corners[0].u));
    }
    return out;
}

// The words are a range count, then for each range its texture count less one and the indices. {1,
// 2, 0, 1, 2} is one range of three: slot 0 takes the corners of 1, slot 1 those of 2, and slot 2
// the old ones of 0.
TEST(RenderKeyframes, AnimatedRangesRotateTheirCorners) {
    struct Case {
        const char *name;
        int rects;
        std::vector<uint16_t> words;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"one range of three", 4, {1, 2, 0, 1, 2}, {1, 2, 0, 3}},
        {"two ranges", 5, {2, 1, 3, 4, 1, 0, 2}, {2, 1, 0, 4, 3}},
        {"a range of one texture is left alone", 3, {1, 0, 2}, {0, 1, 2}},
        {"an index past the table is skipped", 3, {1, 2, 0, 9, 1}, {0, 0, 2}},
        {"a range longer than the words stops the walk", 3, {2, 1, 0, 1, 5, 2}, {1, 0, 2}},
        {"no words at all", 3, {}, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = withRects(c.rects, c.words);
        // A fresh SimState makes the very first call rotate, so one call is enough for each case.
        SimState sim;
        stepAnimatedTextures(*level, sim);
        EXPECT_EQ(cornerOwners(*level), c.after);
    }
}

// The wait between steps is kept in the SimState, so the same one goes into all the calls. With
// two textures in the range each step swaps them, and slot 0 shows every step as a change.
TEST(RenderKeyframes, AnimatedRangesStepOnceEveryElevenCalls) {
    auto level = withRects(2, {1, 1, 0, 1});
    SimState sim;
    std::vector<int> steps;
    int first = 0;
    for (int call = 1; call <= 34; ++call) {
        stepAnimatedTextures(*level, sim);
        int now = int(level->textureRects[0].corners[0].u);
        // The last value seen is updated with each change, so a swap back to 0 is recorded too.
        if (now != first) steps.push_back(call), first = now;
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 12, 23, 34}));
}

} // namespace
