// A room's statics are drawn from batches baked at their places; an edit that moves, turns or
// places one shows in the very next frame, as drawing each static on its own would show it.
#include "levelgen/builder.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rendertest;
using levelgen::Format;

namespace {
const View kAbove{0, -3000, -2000, 0, 90}; // looking down on (0, 0, -2000)
constexpr int kZ = -2000;

bool looksRed(Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; }

Rgb pixelAt(const Frame &f, float x, float z) {
    int wx = 0, wy = 0;
    EXPECT_TRUE(project(kAbove, x, 0, z, wx, wy)) << x << " " << z;
    return f.at(wx, wy);
}

int differingPixels(const Frame &a, const Frame &b) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            n += near(a.at(x, y), b.at(x, y), 0) ? 0 : 1;
    return n;
}

// One room holding one static: a red cube 800 along the static's own z, so that a turn moves it.
levelgen::LevelDesc oneStatic() {
    levelgen::LevelDesc d;
    d.pages = {flatPage(255, 0, 0)};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    d.meshes = {levelgen::boxMesh({-60, -60, 740}, {60, 60, 860}, 0)};
    d.staticMeshes = {levelgen::StaticMesh{7, 0}};
    levelgen::RoomStatic s;
    s.z = kZ - 800;
    s.meshId = 7;
    d.rooms[0].statics = {s};
    return d;
}

DynArray<RoomStatic> &statics(LevelPtr &level, bool fifth) {
    return fifth ? level->roomsTRC[0].statics : level->rooms[0].statics;
}
} // namespace

TEST(StaticBake, AnEditShowsInTheNextFrameWhereDrawingEachStaticShowsIt) {
    struct Edit {
        const char *name;
        std::function<void(DynArray<RoomStatic> &)> apply;
        float x, z; // where the cube is afterwards
    };
    const Edit edits[] = {
        {"moved", [](DynArray<RoomStatic> &s) { s[0].x += 600; }, 600, kZ},
        {"turned a quarter", [](DynArray<RoomStatic> &s) { s[0].rotation = 16383; }, 800, kZ - 800},
        {"placed",
         [](DynArray<RoomStatic> &s) {
             RoomStatic copy = s[0];
             copy.x = -700;
             s.setCount(2);
             s[1] = copy;
         },
         -700, kZ},
    };
    for (Format format : {Format::TR4, Format::TRC}) {
        const bool fifth = format == Format::TRC;
        for (const Edit &e : edits) {
            SCOPED_TRACE(std::string(levelgen::formatName(format)) + ", " + e.name);
            LevelPtr level = loadLevel(oneStatic(), format);
            drawFrame(level, kAbove); // builds the mesh
            const Frame before = drawFrame(level, kAbove);
            ASSERT_TRUE(looksRed(pixelAt(before, 0, kZ))) << pixelAt(before, 0, kZ);
            ASSERT_FALSE(looksRed(pixelAt(before, e.x, e.z)));
            e.apply(statics(level, fifth));
            const Frame after = drawFrame(level, kAbove);
            EXPECT_TRUE(looksRed(pixelAt(after, e.x, e.z))) << pixelAt(after, e.x, e.z);
            const bool stillThere = e.name == std::string("placed");
            EXPECT_EQ(looksRed(pixelAt(after, 0, kZ)), stillThere);
            ScopedSwitch<bool> oneByOne(level.renderer().staticBakes.enabled, false);
            EXPECT_LE(differingPixels(after, drawFrame(level, kAbove)), 8); // an edge pixel or two
        }
    }
}
