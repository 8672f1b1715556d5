// Loads of levelgen files in every layout through the format check and load driver, with the
// values that differ between the generations.
#include <gtest/gtest.h>

#include <cstring>

#include "level/load_driver.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

const levelgen::LevelDesc &demo() {
    static levelgen::LevelDesc desc = levelgen::demoLevel();
    return desc;
}

class EveryFormat : public ::testing::TestWithParam<Format> {};

TEST_P(EveryFormat, DemoLevelLoadsWithEveryTable) {
    Format format = GetParam();
    auto level = newLevel();
    LoadOutcome outcome = loadFormat(*level, demo(), format);
    ASSERT_TRUE(outcome.loaded) << (outcome.message ? outcome.message : "");
    EXPECT_EQ(level->levelReady.load(), 1);
    EXPECT_EQ(level->loadInProgress.load(), 0);
    EXPECT_EQ(level->generation, levelgen::generationOf(format));
    EXPECT_EQ(level->version, levelgen::versionWord(format));
    const auto &d = demo();
    bool fifth = format == Format::TRC;
    EXPECT_EQ(level->rooms.count(), fifth ? 0 : (int)d.rooms.size());
    EXPECT_EQ(level->roomsTRC.count(), fifth ? (int)d.rooms.size() : 0);
    EXPECT_EQ(levelCounts(*level).sectors, (int)d.rooms.size());
    EXPECT_EQ(level->items.count(), (int)d.items.size());
    EXPECT_EQ(level->meshes.count(), (int)d.meshes.size());
    EXPECT_EQ(level->movables.count(), (int)d.movables.size());
    EXPECT_EQ(level->animations.count(), (int)d.animations.size());
    EXPECT_EQ(level->textureRects.count(), (int)d.textureRects.size());
    EXPECT_EQ(level->spriteTextures.count(), (int)d.spriteTextures.size());
    EXPECT_EQ(level->spriteSequences.count(), (int)d.spriteSequences.size());
    EXPECT_EQ(level->meshLinks.count(), (int)d.staticMeshes.size());
    EXPECT_EQ(level->stateChanges.count(), (int)d.stateChanges.size());
    EXPECT_EQ(level->animDispatches.count(), (int)d.dispatches.size());
    EXPECT_EQ(level->animCommands.count(), (int)d.animCommands.size());
    EXPECT_EQ(level->meshTrees.count(), (int)d.meshTrees.size());
    EXPECT_EQ(level->floorData.count(), (int)d.floorData.size());
    int pages = format == Format::PHD38 ? 38 : (int)d.pages.size();
    EXPECT_EQ(level->texturePageCount, pages);
    EXPECT_EQ(level->texturePages.count(), pages);
    EXPECT_EQ(level->texturePages8.count(), 0);
    EXPECT_EQ(level->texturePages16.count(), 0);
    EXPECT_EQ(level->textureIndexMask, fifth ? 0x3FFF : 0x7FFF);
    // The character is item 0 and object 0; it links to the first movable.
    EXPECT_EQ(level->items[0].movableIndex, 0);
    EXPECT_EQ(level->movables[0].itemIndex, 0u);
    // Every room's box holds its position.
    for (const Room &room : level->rooms) {
        EXPECT_LE(room.boundsMin.x, room.boundsMax.x);
        EXPECT_GE(room.boundsMin.x, (float)room.x);
    }
    for (const RoomTRC &room : level->roomsTRC)
        EXPECT_LE(room.boundsMin.x, room.boundsMax.x);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryFormat, ::testing::ValuesIn(levelgen::allFormats()),
                         [](const ::testing::TestParamInfo<Format> &info) {
                             return levelgen::formatName(info.param);
                         });

// Tables that must come out the same from two layouts of one description.
void expectSameTables(const Level &a, const Level &b) {
    ASSERT_EQ(a.rooms.count(), b.rooms.count());
    for (int32_t r = 0; r < a.rooms.count(); ++r) {
        const Room &x = a.rooms[r], &y = b.rooms[r];
        ASSERT_EQ(x.geometry.vertices.count(), y.geometry.vertices.count());
        for (int32_t v = 0; v < x.geometry.vertices.count(); ++v) {
            EXPECT_EQ(x.geometry.vertices[v].x, y.geometry.vertices[v].x);
            EXPECT_EQ(x.geometry.vertices[v].y, y.geometry.vertices[v].y);
            EXPECT_EQ(x.geometry.vertices[v].lighting1, y.geometry.vertices[v].lighting1);
        }
        EXPECT_EQ(x.geometry.faces.count(), y.geometry.faces.count());
        EXPECT_EQ(x.sectors.count(), y.sectors.count());
        EXPECT_EQ(x.ambient1, y.ambient1);
        EXPECT_EQ(x.ambient2, y.ambient2);
        EXPECT_EQ(x.trailingBytes, y.trailingBytes);
    }
    EXPECT_EQ(a.version == b.version || a.generation == 3, true);
    EXPECT_EQ(a.items.count(), b.items.count());
    EXPECT_EQ(a.meshes.count(), b.meshes.count());
    EXPECT_EQ(a.keyframeOffsets.count(), b.keyframeOffsets.count());
    for (int32_t i = 0; i < a.keyframeOffsets.count(); ++i)
        EXPECT_EQ(a.keyframeOffsets[i], b.keyframeOffsets[i]);
    ASSERT_EQ(a.textureRects.count(), b.textureRects.count());
    for (int32_t i = 0; i < a.textureRects.count(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(a.textureRects[i].corners[c].u, b.textureRects[i].corners[c].u);
    ASSERT_EQ(a.texturePages.count(), b.texturePages.count());
    for (int32_t p = 0; p < a.texturePages.count(); ++p)
        EXPECT_EQ(std::memcmp(a.texturePages[p].pixels.data(), b.texturePages[p].pixels.data(), 262144), 0)
            << p;
    EXPECT_EQ(std::memcmp(a.palette, b.palette, sizeof a.palette), 0);
}

// The palette lies after the sprite sequences in .TUB files and at the very end in .PHD files;
// both must give the same level, also when there are no sprite sequences before it.
TEST(FirstGeneration, AddOnAndStandardLayoutsGiveTheSameTables) {
    levelgen::LevelDesc withSprites = demo();
    levelgen::LevelDesc withoutSprites = demo();
    withoutSprites.spriteSequences.clear();
    for (const levelgen::LevelDesc *desc : {&withSprites, &withoutSprites}) {
        auto phd = newLevel(), tub = newLevel();
        ASSERT_TRUE(loadFormat(*phd, *desc, Format::PHD).loaded);
        ASSERT_TRUE(loadFormat(*tub, *desc, Format::TUB).loaded);
        expectSameTables(*phd, *tub);
        // The palette was really read: a grey page texel is not black.
        EXPECT_GT(phd->paletteColours[255].x + phd->paletteColours[128].x, 0.0f);
    }
}

// The same bytes read under the other extension use the other palette position: the pages
// then come out differently.
TEST(FirstGeneration, TheExtensionChoosesThePalettePosition) {
    auto asPhd = newLevel(), asTub = newLevel();
    std::vector<uint8_t> bytes = levelgen::writeLevel(demo(), Format::TUB);
    ASSERT_TRUE(loadNamed(*asTub, "same.tub", bytes).loaded);
    ASSERT_TRUE(loadNamed(*asPhd, "same.phd", bytes).loaded);
    EXPECT_NE(std::memcmp(asPhd->palette, asTub->palette, sizeof asPhd->palette), 0);
}

TEST(FirstGeneration, FirstWordThirtyEightIsAlsoThePageCount) {
    auto level = newLevel(), standard = newLevel();
    ASSERT_TRUE(loadFormat(*level, demo(), Format::PHD38).loaded);
    ASSERT_TRUE(loadFormat(*standard, demo(), Format::PHD).loaded);
    EXPECT_EQ(level->version, 38u);
    EXPECT_EQ(level->texturePageCount, 38);
    // The level's own pages come first, the rest are padding.
    for (int32_t p = 0; p < standard->texturePageCount; ++p)
        EXPECT_EQ(std::memcmp(level->texturePages[p].pixels.data(), standard->texturePages[p].pixels.data(),
                              262144),
                  0);
    // Frame sizes are kept: only version 32 forces 40 words.
    auto tiny = newLevel();
    ASSERT_TRUE(loadFormat(*tiny, levelgen::tinyLevel(), Format::PHD38).loaded);
    EXPECT_NE(tiny->animations[0].frameSize, 40);
}

// Palette index 0 is transparent, every other index opaque.
TEST(FirstGeneration, PaletteIndexZeroGivesATransparentTexel) {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    d.pages[0].rgba[3] = 0;       // texel 0 transparent
    d.pages[0].rgba[4 + 3] = 255; // texel 1 opaque
    auto level = newLevel();
    ASSERT_TRUE(loadFormat(*level, d, Format::PHD).loaded);
    const uint8_t *px = level->texturePages[0].pixels.data();
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[4 + 3], 255);
    EXPECT_EQ(level->texturePages[0].clamp, 1);
}

TEST(ThirdGeneration, BothVersionWordsLoadAlike) {
    auto a = newLevel(), b = newLevel();
    ASSERT_TRUE(loadFormat(*a, demo(), Format::TR3_38).loaded);
    ASSERT_TRUE(loadFormat(*b, demo(), Format::TR3_34).loaded);
    EXPECT_EQ(a->generation, 3);
    EXPECT_EQ(b->generation, 3);
    EXPECT_EQ(a->version, 0xFF180038u);
    EXPECT_EQ(b->version, 0xFF180034u);
    expectSameTables(*a, *b);
}

// The words after the sectors: generation 1 keeps one, 2 all three, 3 and 4 two and the three
// trailing bytes after the flags.
TEST(RoomWords, AmbientWordsAndTrailingBytesPerGeneration) {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    d.rooms[0].ambient[0] = 100, d.rooms[0].ambient[1] = 200, d.rooms[0].ambient[2] = 300;
    d.rooms[0].trailing[0] = 1, d.rooms[0].trailing[1] = 2, d.rooms[0].trailing[2] = 3;
    struct Case {
        Format format;
        uint16_t ambient1, ambient2, lightMode;
        uint32_t trailing;
    } cases[] = {
        {Format::PHD, 100, 0, 0, 0},
        {Format::TR2, 100, 200, 300, 0},
        {Format::TR3_38, 100, 200, 0, 0x030201},
        {Format::TR4, 100, 200, 0, 0x030201},
    };
    for (const Case &c : cases) {
        auto level = newLevel();
        ASSERT_TRUE(loadFormat(*level, d, c.format).loaded) << levelgen::formatName(c.format);
        const Room &room = level->rooms[0];
        EXPECT_EQ(room.ambient1, c.ambient1) << levelgen::formatName(c.format);
        EXPECT_EQ(room.ambient2, c.ambient2) << levelgen::formatName(c.format);
        EXPECT_EQ(room.lightMode, c.lightMode) << levelgen::formatName(c.format);
        EXPECT_EQ(room.trailingBytes, c.trailing) << levelgen::formatName(c.format);
    }
}

// --- fifth generation --------------------------------------------------------------------------

levelgen::RoomVertex vertex(int16_t x, int16_t y, int16_t z) {
    levelgen::RoomVertex v;
    v.x = x, v.y = y, v.z = z;
    v.rgb = 0x102030;
    return v;
}

// A layer of `n` vertices: enough of them make a room larger than 65535 bytes.
levelgen::RoomLayer bigLayer(int n) {
    levelgen::RoomLayer layer;
    for (int i = 0; i < n; ++i)
        layer.vertices.push_back(vertex((int16_t)(i % 1000), (int16_t)-i, 7));
    levelgen::Face f;
    f.v[0] = 0, f.v[1] = 1, f.v[2] = 2;
    layer.triangles.push_back(f);
    return layer;
}

size_t roomBytes(const levelgen::Layout &layout, const std::string &room, const std::string &next) {
    return layout.at(next) - layout.at(room) - 8;
}

TEST(FifthGeneration, ARoomOverSixtyFourKilobytesIsMeasuredByTheNextMarker) {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    d.rooms.push_back(d.rooms[0]);
    d.rooms[0].extraLayers.push_back(bigLayer(3000)); // 84000 bytes of vertices
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(d, Format::TRC, {}, &layout);
    size_t size0 = roomBytes(layout, "room0", "room1");
    ASSERT_GT(size0, 65535u);
    auto level = newLevel();
    ASSERT_TRUE(loadNamed(*level, "big.trc", bytes).loaded);
    ASSERT_EQ(level->roomsTRC.count(), 2);
    EXPECT_EQ(level->roomsTRC[0].dataSize, size0);
    EXPECT_EQ(std::memcmp(level->roomsTRC[1].marker, "XELA", 4), 0);
    ASSERT_EQ(level->roomsTRC[0].layers.count(), 2);
    const RoomLayer &layer = level->roomsTRC[0].layers[1];
    ASSERT_EQ(layer.vertices.count(), 3000);
    EXPECT_EQ(layer.vertices[2999].y, -2999.0f);
    // The tables after the rooms are read in place.
    ASSERT_EQ(level->items.count(), (int32_t)d.items.size());
    EXPECT_EQ(level->items[0].x, d.items[0].x);
    EXPECT_EQ(level->movables.count(), (int32_t)d.movables.size());
}

// The last room has no marker after it; its size field's high half carries it past 64 KiB.
TEST(FifthGeneration, ALastRoomOverSixtyFourKilobytesStillLeavesTheTablesInPlace) {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    d.rooms[0].extraLayers.push_back(bigLayer(3000));
    auto level = newLevel();
    ASSERT_TRUE(loadFormat(*level, d, Format::TRC).loaded);
    ASSERT_EQ(level->roomsTRC.count(), 1);
    EXPECT_GT(level->roomsTRC[0].dataSize, 65535u);
    ASSERT_EQ(level->items.count(), (int32_t)d.items.size());
    EXPECT_EQ(level->items[0].z, d.items[0].z);
}

// One room: nothing to scan, the size field stands. Two rooms with a wrong size field: the scan
// corrects the first.
TEST(FifthGeneration, SizeFieldAndMeasuredSize) {
    levelgen::LevelDesc one = levelgen::tinyLevel();
    levelgen::LevelDesc two = one;
    two.rooms.push_back(two.rooms[0]);
    levelgen::Breakage wrongSize;
    wrongSize.trcWrongRoomSize = true;
    levelgen::Layout layout;
    std::vector<uint8_t> bytes = levelgen::writeLevel(two, Format::TRC, wrongSize, &layout);
    auto level = newLevel();
    ASSERT_TRUE(loadNamed(*level, "two.trc", bytes).loaded);
    ASSERT_EQ(level->roomsTRC.count(), 2);
    EXPECT_EQ(level->roomsTRC[0].dataSize, roomBytes(layout, "room0", "room1"));
    EXPECT_EQ(level->items.count(), (int32_t)two.items.size());

    // A single room whose size field lies is read with the lie: it is the last room.
    bytes = levelgen::writeLevel(one, Format::TRC, wrongSize, &layout);
    ASSERT_TRUE(loadNamed(*level, "one.trc", bytes).loaded);
    ASSERT_EQ(level->roomsTRC.count(), 1);
    uint32_t field;
    std::memcpy(&field, bytes.data() + layout.at("room0") + 4, 4);
    EXPECT_EQ(level->roomsTRC[0].dataSize, field & 0xFFFF);
}

// Odd triangle counts are followed by two bytes of padding before the vertices; the faces keep
// their effect words.
TEST(FifthGeneration, TrianglePaddingAndEffectWords) {
    for (int triangles : {2, 3}) {
        levelgen::LevelDesc d = levelgen::tinyLevel();
        levelgen::Room &room = d.rooms[0];
        room.triangles.clear();
        for (int t = 0; t < triangles; ++t) {
            levelgen::Face f;
            f.v[0] = 0, f.v[1] = 1, f.v[2] = (uint16_t)(2 + t);
            f.texture = 0;
            f.effects = (uint16_t)(5 + t);
            room.triangles.push_back(f);
        }
        room.rectangles.resize(1);
        room.rectangles[0].effects = 9;
        std::vector<levelgen::RoomVertex> vertices = room.vertices;
        d.rooms.push_back(d.rooms[0]);
        auto level = newLevel();
        ASSERT_TRUE(loadFormat(*level, d, Format::TRC).loaded);
        ASSERT_EQ(level->roomsTRC.count(), 2);
        for (const RoomTRC &loaded : level->roomsTRC) {
            const RoomLayer &layer = loaded.layers[0];
            ASSERT_EQ(layer.faces.count(), 1 + triangles);
            EXPECT_EQ(layer.faces[0].effects, 9);
            EXPECT_EQ(layer.faces[0].vertexCount, 4);
            for (int t = 0; t < triangles; ++t) {
                EXPECT_EQ(layer.faces[1 + t].effects, 5 + t);
                EXPECT_EQ(layer.faces[1 + t].vertexCount, 3);
                EXPECT_EQ(layer.faces[1 + t].vertices[2], 2 + t);
            }
            ASSERT_EQ(layer.vertices.count(), (int32_t)vertices.size());
            for (size_t v = 0; v < vertices.size(); ++v) {
                EXPECT_EQ(layer.vertices[(int32_t)v].x, (float)vertices[v].x) << triangles;
                EXPECT_EQ(layer.vertices[(int32_t)v].y, (float)vertices[v].y) << triangles;
            }
        }
        // Other generations read no effect words on room faces.
        auto fourth = newLevel();
        ASSERT_TRUE(loadFormat(*fourth, d, Format::TR4).loaded);
        for (const Face &f : fourth->rooms[0].geometry.faces)
            EXPECT_EQ(f.effects, 0);
    }
}

} // namespace
