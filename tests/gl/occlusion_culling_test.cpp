// Statics and items hidden behind the rooms' walls are skipped, and the picture is exactly the
// one drawing them gives: from many places inside a level of rooms with doors, from outside,
// and through the clear texels of a cut-out wall.
#include "levelgen/builder.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {
// Tests even a handful of things (the viewer waits for many), from a fresh start.
struct TestEverything {
    ScopedSwitch<int32_t> worth, roomsWorth;
    explicit TestEverything(LevelPtr &level)
        : worth(level.renderer().occlusion.worthFrom, 0),
          roomsWorth(level.renderer().occlusion.roomsWorthFrom, 0) {
        releaseOcclusionQueries(level.renderer().occlusion);
    }
};

struct Compared {
    Frame all, hiding;
    int32_t hidden = 0, hiddenRooms = 0;
};

// `fresh`: every room is tested, none drawn untested for having been seen in the last frames.
Compared drawBothWays(LevelPtr &level, const View &v, bool fresh = true) {
    OcclusionCulling &occlusion = level.renderer().occlusion;
    if (fresh) releaseOcclusionQueries(occlusion);
    Compared c;
    {
        ScopedSwitch<bool> off(occlusion.enabled, false);
        c.all = drawFrame(level, v);
    }
    c.hiding = drawFrame(level, v);
    c.hidden = hiddenRoomContentsCount(occlusion);
    c.hiddenRooms = hiddenRoomCount(occlusion);
    return c;
}

// One red cube item of the given size at (x, y, z) in room 0, behind a wall of `page` at
// z = -1000 that fills the view of a camera at the origin looking along -z.
levelgen::LevelDesc wallAndCube(const levelgen::Page &page, int x, int y, int z, int half) {
    levelgen::LevelDesc d;
    d.pages = {page, flatPage(255, 0, 0)};
    d.textureRects = {inner(0), inner(1)};
    d.rooms.resize(1);
    addWall(d.rooms[0], 0, 0, -1000, 3000, 0);
    d.meshes = {levelgen::boxMesh({-half, -half, -half}, {half, half, half}, 1)};
    addOneItem(d, 1, x, y, z);
    return d;
}

int redPixels(const Frame &f) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb p = f.at(x, y);
            n += p.r > 128 && p.g < 64 && p.b < 64 ? 1 : 0;
        }
    return n;
}
} // namespace

TEST(OcclusionCulling, PicturesEqualWithAndWithoutHiding) {
    // 64 rooms in an 8 x 8 grid with doors, 800 items; every third texture additive and the
    // items' light in four steps, so that what is drawn over what shows.
    levelgen::LevelDesc desc = levelgen::largeLevel(8, 64, 60, 800);
    for (auto &animation : desc.animations)
        animation.keyframes.resize(1);
    for (size_t t = 0; t < desc.textureRects.size(); t += 3)
        desc.textureRects[t].attribute = 2;
    for (size_t i = 1; i < desc.items.size(); ++i)
        desc.items[i].intensity1 = int16_t(i % 4 * 2000);
    LevelPtr level = loadLevel(desc, levelgen::Format::TR4);
    TestEverything all(level);
    std::vector<View> views = {
        {3 * 1024, -1024, 3 * 1024, 225, -10},     // from the first room along the diagonal
        {30 * 1024, -1024, 30 * 1024, 45, -10},    // from the last room back
        {17 * 1024, -1024, 17 * 1024, 90, 0},      // in the middle
        {17 * 1024, -1024, 17 * 1024, 0, 90},      // straight up
        {-12000, -6000, -12000, 225, -15},         // outside, looking at the level
        {-8000, -40000, -8000, 225, -60},          // high above, looking down
        {1024 + 100, -300, 1024 + 100, 135, 20},   // into a corner of the first room
        {5 * 1024 + 512, -1024, 3 * 1024, 270, 0}, // in a doorway
    };
    // And from a point in a room picked at random, turned every way.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < 24; ++i) {
        const int room = next(64);
        views.push_back({float((room % 8) * 4096 + 1024 + next(3072)), float(-200 - next(1600)),
                         float((room / 8) * 4096 + 1024 + next(3072)), float(next(360)),
                         float(next(120) - 60)});
    }
    ScopedSwitch<bool> culling(level.renderer().viewCulling.enabled, true);
    drawFrame(level, views[0]); // the first frame after a load builds every batch
    // With the portal walk, and without it: the walk leaves out most of the rooms the walls
    // would hide, so the tests must hide rooms of their own without it.
    for (bool walk : {true, false}) {
        ScopedSwitch<bool> walking(level.renderer().viewCulling.walk.enabled, walk);
        int viewsThatHid = 0, viewsThatHidRooms = 0;
        for (const View &v : views) {
            const Compared c = drawBothWays(level, v);
            if (c.hidden > 0) ++viewsThatHid;
            if (c.hiddenRooms > 0) ++viewsThatHidRooms;
            EXPECT_TRUE(c.all.pixels == c.hiding.pixels)
                << (walk ? "walked, " : "not walked, ") << "view at " << v.x << " " << v.y << " " << v.z
                << " yaw " << v.yaw << " pitch " << v.pitch << ": " << c.hiddenRooms << " rooms and "
                << c.hidden << " rooms' contents hidden";
        }
        // The test is no use if nothing was hidden.
        EXPECT_GE(viewsThatHid, int(views.size()) / 2) << (walk ? "walked" : "not walked");
        if (!walk) {
            EXPECT_GE(viewsThatHidRooms, int(views.size()) / 4);
        }
    }
}

TEST(OcclusionCulling, AnItemBehindAWallIsSkippedUnlessItShowsThroughIt) {
    const View ahead{0, 0, 0, 0, 0};
    struct Case {
        const char *what;
        bool clearHalf; // the wall's left half is clear texels
        int x, z;       // the cube's place
        bool hidden, shows;
    } cases[] = {
        {"behind a solid wall", false, 0, -3000, true, false},
        {"behind a wall with a clear half", true, 0, -3000, false, true},
        {"in front of the wall", false, 0, -600, false, true},
        // Within the box's margin of the wall: drawn, and the depth test decides.
        {"touching the back of the wall", false, 0, -1000 - 100, false, false},
    };
    for (const Case &c : cases) {
        levelgen::Page page = flatPage(0, 0, 255);
        if (c.clearHalf)
            for (size_t i = 0; i < page.rgba.size(); i += 4)
                if ((i / 4) % 256 < 128) page.rgba[i + 3] = 0;
        LevelPtr level = loadLevel(wallAndCube(page, c.x, 0, c.z, 100), levelgen::Format::TR4);
        TestEverything all(level); // each case from a fresh start: none seen lately
        ScopedSwitch<bool> culling(level.renderer().viewCulling.enabled, true);
        drawFrame(level, ahead); // builds
        const Compared both = drawBothWays(level, ahead);
        EXPECT_EQ(both.hidden, c.hidden ? 1 : 0) << c.what;
        EXPECT_TRUE(both.all.pixels == both.hiding.pixels) << c.what;
        if (c.shows) {
            EXPECT_GT(redPixels(both.hiding), 0) << c.what;
        }
    }
}

TEST(OcclusionCulling, ContentsSeenLatelyAreTestedAgainWithinAFewFrames) {
    LevelPtr level = loadLevel(wallAndCube(flatPage(0, 0, 255), 0, 0, -3000, 100), levelgen::Format::TR4);
    TestEverything all(level);
    ScopedSwitch<bool> culling(level.renderer().viewCulling.enabled, true);
    const View behindTheWall{0, 0, -5000, 180, 0}, ahead{0, 0, 0, 0, 0};
    drawFrame(level, ahead); // builds
    // Seen from behind the wall (which faces the other way): in view, so not tested for a while.
    EXPECT_GT(redPixels(drawFrame(level, behindTheWall)), 0);
    int firstHidden = -1;
    for (int frame = 0; frame < 12; ++frame) {
        const Compared c = drawBothWays(level, ahead, false);
        EXPECT_TRUE(c.all.pixels == c.hiding.pixels) << "frame " << frame;
        if (c.hidden == 1 && firstHidden < 0) firstHidden = frame;
        if (firstHidden >= 0) {
            EXPECT_EQ(c.hidden, 1) << "frame " << frame << ": hidden rooms stay tested";
        }
    }
    EXPECT_GE(firstHidden, 0);
    EXPECT_LE(firstHidden, 8);
}

TEST(OcclusionCulling, ARoomIsTestedWithWhatItHoldsOutsideItsWalls) {
    // Room 1 lies far behind room 0's wall, but one of its items stands in front of the wall:
    // the room must not be skipped with the item in it. Behind the wall, both are.
    const View ahead{0, 0, 0, 0, 0};
    struct Case {
        const char *what;
        int itemZ;
        bool roomHidden;
    } cases[] = {
        {"item in front of the wall", -600, false},
        {"item behind the wall", -3000, true},
    };
    for (const Case &c : cases) {
        levelgen::LevelDesc d = wallAndCube(flatPage(0, 0, 255), 0, 0, c.itemZ, 100);
        d.rooms.resize(2);
        addWall(d.rooms[1], 0, 0, -5000, 400, 0);
        d.items[1].room = 1;
        LevelPtr level = loadLevel(d, levelgen::Format::TR4);
        TestEverything all(level);
        // Room 0 is drawn first, room 1 tested against it.
        ScopedSwitch<size_t> occluding(level.renderer().occlusion.occludingRooms, 1);
        ScopedSwitch<bool> culling(level.renderer().viewCulling.enabled, true);
        drawFrame(level, ahead); // builds
        const Compared both = drawBothWays(level, ahead);
        EXPECT_EQ(both.hiddenRooms, c.roomHidden ? 1 : 0) << c.what;
        EXPECT_TRUE(both.all.pixels == both.hiding.pixels) << c.what;
        EXPECT_EQ(redPixels(both.hiding) > 0, !c.roomHidden) << c.what;
    }
}
