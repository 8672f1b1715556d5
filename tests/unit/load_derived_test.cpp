// The linked and derived data after a load, through real files: keyframes and frame ends,
// movable animation counts, item and static links, atlas coordinates, red/blue exchange,
// alternate rooms, animated textures and bounds.
#include <gtest/gtest.h>

#include <cstring>

#include "level/readers.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

levelgen::Keyframe keyframe(int meshes, int16_t marker) {
    levelgen::Keyframe k;
    k.bbox[0] = marker; // the first word of the keyframe: tells which keyframe an offset points at
    k.rotations.resize((size_t)meshes);
    return k;
}

levelgen::Animation animation(int keyframes, uint16_t frameStart, int16_t firstMarker) {
    levelgen::Animation a;
    for (int j = 0; j < keyframes; ++j)
        a.keyframes.push_back(keyframe(1, (int16_t)(firstMarker + j)));
    a.frameStart = frameStart;
    return a;
}

levelgen::Movable movable(uint32_t id, int32_t animation) {
    levelgen::Movable m;
    m.objectId = id;
    m.meshCount = 1;
    m.animation = animation;
    m.pose = keyframe(1, 0);
    return m;
}

levelgen::Item item(int16_t type, int32_t x) {
    levelgen::Item it;
    it.typeId = type;
    it.x = x;
    return it;
}

// A small level whose derived values are known: three animations of 3, 4 and 2 keyframes,
// movables sharing ids and lacking animations, items of linked and unlinked types, two static
// links of one id, an alternate room and an animated range.
levelgen::LevelDesc derivedFixture() {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    d.animations = {animation(3, 0, -300), animation(4, 10, -400), animation(2, 20, -200)};
    d.movables = {movable(0, 0), movable(5, -1), movable(7, 1), movable(7, 2), movable(9, -1)};
    d.items = {item(7, 1024), item(0, 2048), item(7, 3072), item(42, 0), item(-1, 0)};
    levelgen::SpriteSequence seq;
    seq.objectId = 42;
    d.spriteSequences = {seq, seq};
    d.staticMeshes = {levelgen::StaticMesh{3, 0}, levelgen::StaticMesh{3, 0}};
    d.staticMeshes[1].mesh = 0;
    d.meshes.push_back(d.meshes[0]);
    d.staticMeshes[1].mesh = 1;
    levelgen::RoomStatic known, unknown;
    known.meshId = 3;
    unknown.meshId = 99;
    d.rooms[0].statics = {known, unknown};
    d.rooms.push_back(d.rooms[0]);
    d.rooms[1].x = 8192;
    d.rooms[0].alternateRoom = 1;
    d.rooms[1].alternateRoom = 50; // no such room: ignored
    // A rect on page 0x13 and red/blue telling texels.
    while (d.pages.size() < 0x14)
        d.pages.push_back(d.pages[0]);
    d.pages[0].rgba[0] = 30, d.pages[0].rgba[1] = 20, d.pages[0].rgba[2] = 10, d.pages[0].rgba[3] = 40;
    levelgen::TextureRect rect = levelgen::textureRegion(0x13, 0, 0, 256, 256);
    rect.corners[1].xCoordinate = 255;
    rect.corners[2].xCoordinate = 1;
    d.textureRects.push_back(rect);
    d.textureRects.push_back(levelgen::textureRegion(0, 0, 0, 16, 16));
    d.animatedRanges = {{1, 2, 77}}; // 77 is past the table: ignored
    return d;
}

class Derived : public ::testing::TestWithParam<Format> {};

TEST_P(Derived, KeyframesFrameEndsAndAnimationCounts) {
    auto level = newLevel();
    levelgen::LevelDesc d = derivedFixture();
    ASSERT_TRUE(loadFormat(*level, d, GetParam()).loaded);
    ASSERT_EQ(level->animations.count(), 3);
    uint32_t slot = 0;
    for (int a = 0; a < 3; ++a) {
        const Animation &anim = level->animations[a];
        int keyframes = (int)d.animations[a].keyframes.size();
        EXPECT_EQ(anim.firstKeyframeSlot, slot) << "animation " << a;
        EXPECT_EQ(anim.frameEnd, anim.frameStart + keyframes) << "animation " << a;
        for (int j = 0; j < keyframes; ++j) {
            int32_t offset = level->keyframeOffsets[(int32_t)slot + j];
            EXPECT_EQ(offset, (int32_t)(anim.frameOffset / 2 + anim.frameSize * j));
            // The offset lands on the keyframe's first word.
            ASSERT_TRUE(level->frames.inRange(offset));
            EXPECT_EQ(level->frames[offset], d.animations[a].keyframes[j].bbox[0]) << a << "/" << j;
        }
        slot += (uint32_t)keyframes;
    }
    EXPECT_EQ(level->keyframeOffsets.count(), (int32_t)slot);
    // Up to the next movable with animations; without one, up to the end of the table.
    const int expected[] = {1, 0, 1, 1, 0};
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(level->movables[m].animationCount, expected[m]) << "movable " << m;
}

TEST_P(Derived, ItemAndStaticLinks) {
    auto level = newLevel();
    ASSERT_TRUE(loadFormat(*level, derivedFixture(), GetParam()).loaded);
    const DynArray<Item> &items = level->items;
    // Two movables of id 7: items link to the later one, which alone records the last item.
    EXPECT_EQ(items[0].movableIndex, 3);
    EXPECT_EQ(items[2].movableIndex, 3);
    EXPECT_EQ(level->movables[3].itemIndex, 2u);
    EXPECT_EQ(level->movables[2].itemIndex, 0xFFFFFFFFu);
    EXPECT_EQ(items[0].currentAnimation, 2);
    EXPECT_EQ(items[0].currentFrame, level->animations[2].frameStart);
    EXPECT_EQ(items[1].movableIndex, 0);
    EXPECT_EQ(items[1].currentFrame, 0);
    // No movable of type 42, but the last sprite sequence of that id.
    EXPECT_EQ(items[3].movableIndex, -1);
    EXPECT_EQ(items[3].spriteSequenceIndex, 1);
    EXPECT_EQ(items[4].movableIndex, -1);
    EXPECT_EQ(items[4].spriteSequenceIndex, -1);
    const DynArray<RoomStatic> &statics =
        level->generation == 5 ? level->roomsTRC[0].statics : level->rooms[0].statics;
    ASSERT_EQ(statics.count(), 2);
    EXPECT_EQ(statics[0].meshIndex, 1u); // the last link of id 3
    EXPECT_EQ(statics[1].meshIndex, 0u); // no link: 0
}

TEST_P(Derived, AtlasCoordinatesAnimatedRangesAndAlternateRooms) {
    auto level = newLevel();
    levelgen::LevelDesc d = derivedFixture();
    ASSERT_TRUE(loadFormat(*level, d, GetParam()).loaded);
    int32_t r = (int32_t)d.textureRects.size() - 2;
    const TextureRect &rect = level->textureRects[r];
    EXPECT_EQ(rect.tile & 0xFF, 0x13);
    for (int c = 0; c < 4; ++c) {
        const levelgen::Corner &in = d.textureRects[(size_t)r].corners[c];
        // Page 0x13 is column 3, row 1 of the 16 x 8 atlas.
        EXPECT_FLOAT_EQ(rect.corners[c].u,
                        cornerCoordinate(in.xPixel, in.xCoordinate) * 0.0625f + 3 * 0.0625f);
        EXPECT_FLOAT_EQ(rect.corners[c].v, cornerCoordinate(in.yPixel, in.yCoordinate) * 0.125f + 0.125f);
    }
    for (int32_t i = 0; i < level->textureRects.count(); ++i)
        EXPECT_EQ(level->textureRects[i].animated, (i == 1 || i == 2) ? 1u : 0u) << "rect " << i;
    if (level->generation < 5) {
        EXPECT_EQ(level->rooms[0].isAlternate, 0);
        EXPECT_EQ(level->rooms[1].isAlternate, 1);
    }
}

TEST_P(Derived, BoundsOfRoomsAndMeshes) {
    auto level = newLevel();
    levelgen::LevelDesc d = derivedFixture();
    ASSERT_TRUE(loadFormat(*level, d, GetParam()).loaded);
    for (size_t r = 0; r < d.rooms.size(); ++r) {
        const levelgen::Room &room = d.rooms[r];
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const levelgen::RoomVertex &v : room.vertices) {
            float p[3] = {(float)v.x, (float)v.y, (float)v.z};
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        }
        Vec4 min = level->generation == 5 ? level->roomsTRC[(int32_t)r].boundsMin
                                          : level->rooms[(int32_t)r].boundsMin;
        Vec4 max = level->generation == 5 ? level->roomsTRC[(int32_t)r].boundsMax
                                          : level->rooms[(int32_t)r].boundsMax;
        EXPECT_FLOAT_EQ(min.x, lo[0] + (float)room.x);
        EXPECT_FLOAT_EQ(max.x, hi[0] + (float)room.x);
        EXPECT_FLOAT_EQ(min.y, lo[1]);
        EXPECT_FLOAT_EQ(max.y, hi[1]);
        EXPECT_FLOAT_EQ(min.z, lo[2] + (float)room.z);
        EXPECT_FLOAT_EQ(max.z, hi[2] + (float)room.z);
    }
    const levelgen::Mesh &mesh = d.meshes[0];
    float lo = 1e6f, hi = -1e6f;
    for (const levelgen::Vec3s &v : mesh.vertices)
        lo = std::min(lo, (float)v.y), hi = std::max(hi, (float)v.y);
    EXPECT_FLOAT_EQ(level->meshes[0].boundsMin.y, lo);
    EXPECT_FLOAT_EQ(level->meshes[0].boundsMax.y, hi);

    // A movable's box is its first keyframe's from the load on, before anything is drawn: the
    // two without an animation show their pose, {0, 64, -64, 64, -64, 64}. From the third
    // generation on the character's own movable is a placeholder, never drawn, and has none.
    for (int32_t m : {1, 4}) {
        const Movable &movable = level->movables[m];
        EXPECT_FLOAT_EQ(movable.boundsMin.x, 0) << m;
        EXPECT_FLOAT_EQ(movable.boundsMax.x, 64) << m;
        EXPECT_FLOAT_EQ(movable.boundsMin.y, -64) << m;
        EXPECT_FLOAT_EQ(movable.boundsMax.z, 64) << m;
    }
    const Movable &character = level->movables[0];
    EXPECT_EQ(character.boundsMax.x > character.boundsMin.x, level->generation < 3);
}

// Every layout but version 32, whose frame size is forced to 40 words (own test below).
INSTANTIATE_TEST_SUITE_P(
    Layouts, Derived, ::testing::Values(Format::PHD38, Format::TR2, Format::TR3_38, Format::TR4, Format::TRC),
    [](const ::testing::TestParamInfo<Format> &info) { return levelgen::formatName(info.param); });

TEST(Derived, VersionThirtyTwoCountsKeyframesOfFortyWords) {
    auto level = newLevel();
    levelgen::LevelDesc d = derivedFixture();
    ASSERT_TRUE(loadFormat(*level, d, Format::PHD).loaded);
    ASSERT_EQ(level->animations.count(), 3);
    for (const Animation &a : level->animations)
        EXPECT_EQ(a.frameSize, 40);
    const Animation &first = level->animations[0];
    uint32_t gap = level->animations[1].frameOffset / 2 - first.frameOffset / 2;
    EXPECT_EQ(first.frameEnd, first.frameStart + gap / 40);
    EXPECT_EQ(level->keyframeOffsets[1], (int32_t)(first.frameOffset / 2 + 40));
}

// Chunk A holds blue, green, red, alpha; the atlas wants red, green, blue, alpha.
TEST(Derived, FourthAndFifthGenerationPagesSwapRedAndBlue) {
    levelgen::LevelDesc d = derivedFixture();
    for (Format format : {Format::TR4, Format::TRC}) {
        auto level = newLevel();
        ASSERT_TRUE(loadFormat(*level, d, format).loaded);
        ASSERT_EQ(level->texturePages.count(), (int32_t)d.pages.size());
        const uint8_t *px = level->texturePages[0].pixels.data();
        EXPECT_EQ(px[0], 30);
        EXPECT_EQ(px[1], 20);
        EXPECT_EQ(px[2], 10);
        EXPECT_EQ(px[3], 40);
        for (size_t p = 0; p < d.pages.size(); ++p)
            EXPECT_EQ(
                std::memcmp(level->texturePages[(int32_t)p].pixels.data(), d.pages[p].rgba.data(), 262144), 0)
                << "page " << p;
    }
}

} // namespace
