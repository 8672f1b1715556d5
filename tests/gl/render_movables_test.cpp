// Movables posed by a known keyframe: every rotation encoding of the five generations, and the
// mesh tree's offsets, pushes and pops, checked by where the meshes land on screen.
#include "levelgen/builder.h"
#include "render_fixture.h"

namespace {
using namespace rendertest;
using levelgen::Format;

constexpr float kDegreesPerStep = 360.0f / 1024;
const View kAbove{0, -3000, -2000, 0, 90}; // looking down on the item at (0, 0, -2000)
constexpr int kItemZ = -2000;

struct P3 {
    float x, y, z;
};

// glRotatef's turn about one axis, applied to p.
P3 rotate(P3 p, float degrees, int axis) {
    float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    switch (axis) {
    case 0: return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
    case 1: return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
    default: return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    }
}

bool looksRed(Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; }

// A level whose item (type 100) shows a movable of `meshes` small cubes at their origins.
levelgen::LevelDesc movableLevel(int meshes, std::vector<levelgen::Rotation> rotations,
                                 std::vector<int32_t> tree) {
    levelgen::LevelDesc d;
    d.pages = {flatPage(255, 0, 0)};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    for (int i = 0; i < meshes; ++i)
        d.meshes.push_back(levelgen::boxMesh({-60, -60, -60}, {60, 60, 60}, 0));
    d.meshTrees = std::move(tree);
    addOnePoseMovable(d, std::move(rotations));
    d.items = {unlitItem(0, 0, kItemZ)};
    return d;
}

Rgb pixelAt(const Frame &f, P3 p) {
    int x = 0, y = 0;
    EXPECT_TRUE(project(kAbove, p.x, p.y, p.z, x, y)) << p.x << " " << p.y << " " << p.z;
    return f.at(x, y);
}

TEST(RenderMovables, KeyframeRotationPutsTheMeshWhereItsEncodingSays) {
    struct Case {
        const char *name;
        Format format;
        levelgen::Rotation rotation; // 1/1024 turns about x, y, z
    };
    const Case cases[] = {
        {"generation 1, packed pair", Format::PHD, {128, 256, 64}},
        {"generation 2, one axis in 10 bits", Format::TR2, {0, 256, 0}},
        {"generation 3, one axis in 10 bits", Format::TR3_38, {0, 0, 192}},
        {"generation 2, pair", Format::TR2, {128, 256, 64}},
        {"generation 4, one axis in 12 bits", Format::TR4, {0, 256, 0}},
        {"generation 5, one axis in 12 bits", Format::TRC, {128, 0, 0}},
        {"generation 4, pair", Format::TR4, {128, 768, 64}},
    };
    // The mesh sits off the joint so that every axis moves it: the joint is offset by -T from
    // the root by a tree node, so the cube lands at R T.
    const P3 tip{400, 0, 800};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Mesh 0 at the root stays hidden (five vertices); mesh 1 hangs at `tip` below it.
        levelgen::LevelDesc d = movableLevel(2, {c.rotation, {}}, {0, 400, 0, 800});
        d.meshes[0].vertices.resize(5);
        d.meshes[0].texturedRects.clear(), d.meshes[0].texturedTris.clear();
        LevelPtr level = loadLevel(d, c.format);
        drawFrame(level, kAbove);
        Frame f = drawFrame(level, kAbove);
        P3 p =
            rotate(rotate(rotate(tip, c.rotation.z * kDegreesPerStep, 2), c.rotation.x * kDegreesPerStep, 0),
                   c.rotation.y * kDegreesPerStep, 1);
        P3 expected{p.x, p.y, p.z + kItemZ}, unturned{tip.x, tip.y, tip.z + kItemZ};
        EXPECT_TRUE(looksRed(pixelAt(f, expected))) << pixelAt(f, expected);
        EXPECT_FALSE(looksRed(pixelAt(f, unturned))) << pixelAt(f, unturned);
    }
}

TEST(RenderMovables, MeshTreeOffsetsFollowTheParentAndPopsRestoreIt) {
    // Root turned 90 degrees about y; mesh 1 pushes and sits 800 along the parent's z (world +x
    // after the turn); mesh 2 pops back to the root and sits 800 along the parent's -x (world +z).
    const std::vector<int32_t> tree = {2, 0, 0, 800, 1, -800, 0, 0};
    for (Format format : {Format::PHD, Format::TR2, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = movableLevel(3, {{0, 256, 0}, {}, {}}, tree);
        LevelPtr level = loadLevel(d, format);
        drawFrame(level, kAbove);
        Frame f = drawFrame(level, kAbove);
        EXPECT_TRUE(looksRed(pixelAt(f, {0, 0, kItemZ})));
        EXPECT_TRUE(looksRed(pixelAt(f, {800, 0, kItemZ})));
        EXPECT_TRUE(looksRed(pixelAt(f, {0, 0, kItemZ + 800})));
        EXPECT_FALSE(looksRed(pixelAt(f, {0, 0, kItemZ - 800})));
        EXPECT_FALSE(looksRed(pixelAt(f, {-800, 0, kItemZ})));
    }
}

TEST(RenderMovables, StaticTurnedBy16383IsAQuarterTurn) {
    for (Format format : {Format::PHD, Format::TR2, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d;
        d.pages = {flatPage(255, 0, 0)};
        d.textureRects = {inner(0)};
        d.rooms.resize(1);
        d.meshes = {levelgen::boxMesh({-60, -60, 740}, {60, 60, 860}, 0)}; // 800 along the static's z
        d.staticMeshes = {levelgen::StaticMesh{7, 0}};
        levelgen::RoomStatic s;
        s.z = kItemZ;
        s.rotation = 16383;
        s.meshId = 7;
        d.rooms[0].statics = {s};
        LevelPtr level = loadLevel(d, format);
        drawFrame(level, kAbove);
        Frame f = drawFrame(level, kAbove);
        EXPECT_TRUE(looksRed(pixelAt(f, {800, 0, kItemZ}))) << pixelAt(f, {800, 0, kItemZ});
        EXPECT_FALSE(looksRed(pixelAt(f, {0, 0, kItemZ + 800})));
        DrawOptions noStatics;
        noStatics.drawSwitch4 = 0;
        EXPECT_FALSE(looksRed(pixelAt(drawFrame(level, kAbove, noStatics), {800, 0, kItemZ})));
    }
}

TEST(RenderMovables, SwitchesHideItemsButNeverTheCharacter) {
    // Item 0 is the character (type 0, movable 0); item 1 another movable 400 units to the side.
    levelgen::LevelDesc d = movableLevel(1, {{}}, {});
    d.movables[0].meshCount = 1;
    d.movables[0].animation = 0;
    levelgen::Item character;
    character.typeId = 0;
    character.x = 400;
    character.z = kItemZ;
    character.intensity1 = 0;
    d.items.insert(d.items.begin(), character);
    for (Format format : {Format::PHD, Format::TR2}) { // the character's own movable shows there
        SCOPED_TRACE(levelgen::formatName(format));
        LevelPtr level = loadLevel(d, format);
        DrawOptions off;
        off.drawSwitch3 = off.drawSwitch4 = 0;
        drawFrame(level, kAbove);
        Frame all = drawFrame(level, kAbove), characterOnly = drawFrame(level, kAbove, off);
        EXPECT_TRUE(looksRed(pixelAt(all, {0, 0, kItemZ})));
        EXPECT_TRUE(looksRed(pixelAt(all, {400, 0, kItemZ})));
        EXPECT_FALSE(looksRed(pixelAt(characterOnly, {0, 0, kItemZ})));
        EXPECT_TRUE(looksRed(pixelAt(characterOnly, {400, 0, kItemZ})));
    }
}

} // namespace
