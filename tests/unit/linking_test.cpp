// The linking steps on small hand-built levels: the edge cases of keyframes, animation counts,
// atlas coordinates, animated ranges, mesh pointers and the guards against corrupt tables.
#include <gtest/gtest.h>

#include <memory>

#include "level/linking.h"
#include "level/readers.h"

namespace {

// Checks the steps that turn raw level tables into linked data, using levels put together in
// memory instead of loaded files. Each test starts from a fresh level, fills the tables its step
// reads, calls that step, and reads the results back from the same level, since the steps work in
// place. Keyframe slots and the animation counts of movables both come from buildKeyframes, so two
// groups of tests share that call. Expected values are worked out by hand from the small inputs.
std::unique_ptr<Level> emptyLevel(int generation = 4) {
    auto level = std::make_unique<Level>();
    level->generation = generation;
    level->version = 0x00345254;
    return level;
}

// frameOffset is in bytes, while keyframeOffsets holds indices of 16-bit words, so an offset of 60
// here shows up as word 30 in the results.
Animation anim(uint32_t frameOffset, uint8_t frameSize, uint16_t frameStart, uint16_t frameEnd) {
    Animation a;
    a.frameOffset = frameOffset;
    a.frameSize = frameSize;
    a.frameStart = frameStart;
    a.frameEnd = frameEnd;
    return a;
}

TEST(Keyframes, CountsFromOffsetGapsAndTheLastFromItsFrameRange) {
    auto level = emptyLevel();
    level->frames.setCount(200);
    level->animations.append(anim(0, 10, 0, 99));  // 30 words to the next: 3 keyframes
    level->animations.append(anim(60, 0, 0, 0));   // size 0 counts as 1: 10 words, 10 keyframes
    level->animations.append(anim(80, 5, 10, 19)); // last: frame end - start + 1 = 10
    buildKeyframes(*level);
    const DynArray<Animation> &a = level->animations;
    // The step overwrites frameEnd with frameStart plus the keyframe count. The last animation
    // starts at 10 and has 10 keyframes, which gives 20.
    EXPECT_EQ(a[0].frameEnd, 3);
    EXPECT_EQ(a[1].frameEnd, 10);
    EXPECT_EQ(a[2].frameEnd, 20);
    EXPECT_EQ(a[0].firstKeyframeSlot, 0u);
    EXPECT_EQ(a[1].firstKeyframeSlot, 3u);
    EXPECT_EQ(a[2].firstKeyframeSlot, 13u);
    // 3 + 10 + 10 slots. An animation's keyframe j sits at its word offset plus j times its frame
    // size, so the last slot holds 40 + 5 * 9.
    ASSERT_EQ(level->keyframeOffsets.count(), 23);
    EXPECT_EQ(level->keyframeOffsets[2], 20);
    EXPECT_EQ(level->keyframeOffsets[3], 30);
    EXPECT_EQ(level->keyframeOffsets[12], 39);
    EXPECT_EQ(level->keyframeOffsets[22], 40 + 5 * 9);
}

// Decreasing offsets give an unsigned gap truncated to 16 bits; a table of such animations
// must not make the keyframe table grow without bound.
TEST(Keyframes, CorruptOffsetsAreHeldToTheFrameTable) {
    auto level = emptyLevel();
    level->frames.setCount(100);
    // Each step from offset 2 back to 0 is a gap of -1 word, or 65535 keyframes of size 1. A
    // hundred such pairs would ask for over six million slots.
    for (int i = 0; i < 200; ++i)
        level->animations.append(anim(i % 2 ? 0 : 2, 1, 0, 0));
    buildKeyframes(*level);
    EXPECT_LE(level->keyframeOffsets.count(), 2 * 100 + 65536);
    // Frame ends still tell how many slots each animation has.
    int64_t total = 0;
    for (const Animation &a : level->animations) {
        EXPECT_EQ(a.firstKeyframeSlot, (uint32_t)total);
        // The 16-bit cast keeps the difference right even if frameEnd has wrapped past 65535.
        total += (uint16_t)(a.frameEnd - a.frameStart);
    }
    EXPECT_EQ(total, level->keyframeOffsets.count());
}

TEST(Keyframes, VersionThirtyTwoForcesFortyWordFrames) {
    auto level = emptyLevel(1);
    level->version = 32;
    level->animations.append(anim(0, 11, 0, 0));
    // 160 bytes are 80 words. With the stored size of 11 they would give 7 keyframes instead of 2.
    level->animations.append(anim(160, 11, 0, 0));
    buildKeyframes(*level);
    EXPECT_EQ(level->animations[0].frameSize, 40);
    EXPECT_EQ(level->animations[0].frameEnd, 2); // 80 words / 40
}

TEST(AnimationCounts, UpToTheNextMovableWithAnimations) {
    // 0xFFFF marks a movable without animations: it gets 0 and is skipped when looking for the
    // next start. In the second case movable 0 runs to 5, and movable 2 runs to the table's end,
    // 12 - 5 = 7.
    struct Case {
        std::vector<uint16_t> animations;
        std::vector<int32_t> expected;
    } cases[] = {
        {{0, 4, 9}, {4, 5, 3}},                            // 12 animations in all
        {{0, 0xFFFF, 5, 0xFFFF, 0xFFFF}, {5, 0, 7, 0, 0}}, // trailing movables without animations
        {{0xFFFF, 0xFFFF}, {0, 0}},
        {{3}, {9}},
    };
    for (const Case &c : cases) {
        auto level = emptyLevel();
        level->animations.setCount(12);
        for (uint16_t a : c.animations) {
            Movable m;
            m.animation = a;
            level->movables.append(m);
        }
        buildKeyframes(*level);
        for (size_t m = 0; m < c.expected.size(); ++m)
            EXPECT_EQ(level->movables[(int32_t)m].animationCount, c.expected[m]) << m;
    }
}

TEST(AtlasCoordinates, PageCellOfTheTileWord) {
    auto level = emptyLevel();
    TextureRect rect;
    // Page 0x13 is 19, so column 19 % 16 = 3 and row 19 / 16 = 1. A u of 0.5 becomes 0.5 / 16 + 3
    // / 16 = 0.21875, and a v of 0.5 becomes 0.5 / 8 + 1 / 8 = 0.1875.
    rect.tile = 0x8013; // flag bits above the page number are ignored
    rect.corners[0].u = 0.5f, rect.corners[0].v = 0.5f;
    rect.corners[1].u = cornerCoordinate(0, 1), rect.corners[1].v = cornerCoordinate(255, 255);
    level->textureRects.append(rect);
    mapAtlasCoordinates(*level);
    const TextureRect &r = level->textureRects[0];
    EXPECT_FLOAT_EQ(r.corners[0].u, 0.21875f);
    EXPECT_FLOAT_EQ(r.corners[0].v, 0.1875f);
    EXPECT_FLOAT_EQ(r.corners[1].u, 0.0039215688f * 0.0625f + 0.1875f);
    EXPECT_FLOAT_EQ(r.corners[1].v, 0.9960784f * 0.125f + 0.125f);
}

TEST(AnimatedTextures, RangesNeverReadPastTheCountOrTheTable) {
    auto level = emptyLevel();
    level->textureRects.setCount(5);
    // Two ranges: {1, 3} and {4, 9 (past the table), 2 (past the count)}.
    const uint16_t words[] = {2, 1, 1, 3, 2, 4, 9, 2};
    // The first word is the number of ranges. Each range then starts with its entry count minus
    // one, so 1 introduces two rectangles and 2 introduces three.
    for (int i = 0; i < 8; ++i)
        level->animatedTextures[i] = words[i];
    // The count is in words and includes the leading one, so the eighth word is out of reach and
    // rectangle 2 must stay unmarked.
    level->animatedTextureCount = 7;
    markAnimatedTextures(*level);
    const uint32_t expected[] = {0, 1, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(level->textureRects[i].animated, expected[i]) << i;
}

TEST(AlternateRooms, FlagsTheNamedRoomOnly) {
    auto level = emptyLevel();
    level->rooms.setCount(3);
    level->rooms[0].alternateRoom = 2;
    level->rooms[1].alternateRoom = -1;
    level->rooms[2].alternateRoom = 300; // no such room
    // The step has to clear old flags as well as set new ones, as no room names room 1.
    level->rooms[1].isAlternate = 1;     // stale
    flagAlternateRooms(*level);
    EXPECT_EQ(level->rooms[0].isAlternate, 0);
    EXPECT_EQ(level->rooms[1].isAlternate, 0);
    EXPECT_EQ(level->rooms[2].isAlternate, 1);
}

// One mesh: 10 header bytes, 1 vertex, normal count 0, no faces.
void appendMesh(DynArray<uint8_t> &data, int16_t y) {
    // Twelve words make 24 bytes, which is why the second mesh is found at pointer 24.
    const int16_t words[] = {0, 0, 0, 0, 0, 1, 0, y, 0, 0, 0, 0};
    // Low byte first, as the parser reads it: -9 is stored as F7 FF.
    for (int16_t w : words) {
        data.append((uint8_t)(w & 0xFF));
        data.append((uint8_t)((uint16_t)w >> 8));
    }
}

TEST(MeshParsing, EveryPointerGetsItsMeshAndBadPointersGiveEmptyOnes) {
    auto level = emptyLevel();
    appendMesh(level->meshData, 7);
    appendMesh(level->meshData, -9);
    // The repeated 0 must give a second full copy of the first mesh, and 5000 lies beyond the 48
    // bytes of data. The bad pointer still takes a slot, so mesh indices keep matching pointer
    // indices.
    for (uint32_t p : {0u, 24u, 0u, 5000u})
        level->meshPointers.append(p);
    parseMeshes(*level);
    ASSERT_EQ(level->meshes.count(), 4);
    EXPECT_EQ(level->meshes[0].vertices[0].y, 7);
    EXPECT_EQ(level->meshes[1].vertices[0].y, -9);
    EXPECT_EQ(level->meshes[2].vertices[0].y, 7);
    EXPECT_EQ(level->meshes[1].boundsMin.y, -9.0f);
    EXPECT_EQ(level->meshes[3].vertices.count(), 0);
    EXPECT_EQ(level->meshes[3].boundsMin.x, 1e6f);
}

// Many pointers to one big mesh would each copy it; the copies stop at a multiple of the block.
TEST(MeshParsing, RepeatedPointersToAHugeMeshAreBounded) {
    auto level = emptyLevel();
    // 60000 does not fit a signed 16-bit word, so the vertex count must be read as unsigned.
    const uint16_t header[] = {0, 0, 0, 0, 0, 60000};
    for (uint16_t w : header)
        level->meshData.append((uint8_t)w), level->meshData.append((uint8_t)(w >> 8));
    level->meshData.setCount(12 + 60000 * 6 + 16);
    for (int i = 0; i < 4000; ++i)
        level->meshPointers.append(0);
    parseMeshes(*level);
    ASSERT_EQ(level->meshes.count(), 4000);
    int64_t vertices = 0, parsed = 0;
    for (const Mesh &m : level->meshes)
        vertices += m.vertices.count(), parsed += m.vertices.count() > 0;
    EXPECT_EQ(level->meshes[0].vertices.count(), 60000);
    EXPECT_LT(parsed, 4000);
    // A full copy counts as 60000 * 18 = 1080000 bytes, so the limit of 79709760 admits at most 73
    // of the 4000. The last term leaves room for a copy that crosses the limit.
    EXPECT_LE(vertices * 6 * 3, 32 * (int64_t)level->meshData.count() + (64 << 20) + 3 * 60000 * 6);
    EXPECT_EQ(level->meshes.last().vertices.count(), 0);
    EXPECT_EQ(level->meshes.last().boundsMin.x, 1e6f);
}

TEST(Palettes, ColoursOfBothPalettes) {
    auto level = emptyLevel(2);
    // This palette's components run from 0 to 63, those of palette16 from 0 to 255. Both are
    // scaled to the range 0 to 1.
    level->palette[3][0] = 63, level->palette[3][1] = 21;
    level->palette16[3][2] = 255;
    level->palette16[3][3] = 99; // the fourth byte is not a colour
    buildPaletteColours(*level);
    EXPECT_FLOAT_EQ(level->paletteColours[3].x, 1.0f);
    EXPECT_FLOAT_EQ(level->paletteColours[3].y, 21 / 63.0f);
    EXPECT_FLOAT_EQ(level->palette16Colours[3].z, 1.0f);
    EXPECT_FLOAT_EQ(level->palette16Colours[3].w, 0.0f);
}

TEST(Pages, SixteenToThirtyTwoBits) {
    auto level = emptyLevel(2);
    level->texturePages16.setCount(1);
    // Five bits each of red, green and blue below a top bit for alpha. Components are multiplied
    // by 8, so 31 becomes 248, not 255, and the top bit gives alpha 255 or 0.
    level->texturePages16[0].texels[0] = 0x8000 | (31 << 10) | (1 << 5) | 2;
    level->texturePages16[0].texels[1] = 0x7FFF;
    buildPages32(*level);
    ASSERT_EQ(level->texturePages.count(), 1);
    const uint8_t *px = level->texturePages[0].pixels.data();
    const uint8_t expected[8] = {248, 8, 16, 255, 248, 248, 248, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(px[i], expected[i]) << i;
    EXPECT_EQ(level->texturePages[0].mipCount, 1);
    EXPECT_EQ(level->texturePages[0].format, 32u);
}

} // namespace
