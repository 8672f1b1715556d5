// Rooms, statics and items out of view are skipped, and the picture is exactly the one drawing
// everything gives, from inside the level, outside it, into a corner and straight up.
#include "levelgen/builder.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

TEST(ViewCulling, PicturesEqualWithAndWithoutCulling) {
    // 36 rooms of 6 x 6 sectors, 4 sectors apart: a 6 x 6 grid from 0 to about 26000 in x and z.
    // Held still (one pose per animation), so that two frames in a row may be compared.
    levelgen::LevelDesc desc = levelgen::largeLevel(8, 36, 60, 300);
    for (auto &animation : desc.animations)
        animation.keyframes.resize(1);
    LevelPtr level = loadLevel(desc, levelgen::Format::TR4);
    ASSERT_EQ(level->rooms.count(), 36);
    const View views[] = {
        {3 * 1024, -1024, 3 * 1024, 45, -10},    // inside the first room
        {13 * 1024, -1024, 13 * 1024, 0, 0},     // in the middle, level
        {13 * 1024, -1024, 13 * 1024, 180, 0},   // the other way
        {13 * 1024, -1024, 13 * 1024, 0, 90},    // straight up
        {13 * 1024, -1024, 13 * 1024, 90, -90},  // straight down
        {-12000, -6000, -12000, 225, -15},       // outside, looking at the level
        {-12000, -6000, -12000, 45, -15},        // outside, looking away
        {1024 + 100, -300, 1024 + 100, 135, 20}, // into a corner of the first room
    };
    LevelRenderer &renderer = level.renderer();
    bool &culling = renderer.viewCulling.enabled;
    ScopedSwitch<bool> off(culling, false);
    drawFrame(level, views[0]); // the first frame after a load builds every batch
    int viewsThatCulled = 0, viewsWalked = 0;
    for (const View &v : views) {
        culling = false;
        const Frame all = drawFrame(level, v);
        const int32_t everyRoom = roomsInViewCount(renderer, *level);
        culling = true;
        const Frame culled = drawFrame(level, v);
        const int32_t shown = roomsInViewCount(renderer, *level);
        EXPECT_EQ(everyRoom, level->rooms.count());
        if (shown < everyRoom) ++viewsThatCulled;
        if (renderer.viewCulling.walk.active) ++viewsWalked;
        EXPECT_TRUE(all.pixels == culled.pixels)
            << "view at " << v.x << " " << v.y << " " << v.z << " yaw " << v.yaw << " pitch " << v.pitch
            << ": " << shown << " of " << everyRoom << " rooms drawn";
    }
    EXPECT_GE(viewsThatCulled, 4); // the test is no use if nothing was left out
    EXPECT_GE(viewsWalked, 4);     // from inside a room the portals are walked
}

TEST(ViewCulling, PortalsThatLieAreNotWalkedAndEveryRoomInViewIsDrawn) {
    struct Lie {
        const char *name;
        void (*spoil)(levelgen::LevelDesc &);
    } lies[] = {
        {"portals leading to the wrong room",
         [](levelgen::LevelDesc &d) {
             for (auto &p : d.rooms[7].portals)
                 p.adjoiningRoom = 20;
         }},
        {"a portal's corners off its room",
         [](levelgen::LevelDesc &d) {
             for (int k = 0; k < 4; ++k)
                 d.rooms[7].portals[0].vertices[3 * k] = 30000;
         }},
        {"a room's portals left out", [](levelgen::LevelDesc &d) { d.rooms[14].portals.clear(); }},
    };
    const View views[] = {
        {3 * 1024, -1024, 3 * 1024, 225, -10},  // the first room, along the diagonal
        {13 * 1024, -1024, 13 * 1024, 0, 0},    // in the middle, level
        {13 * 1024, -1024, 13 * 1024, 270, -5}, // the middle, along a row
    };
    for (const Lie &lie : lies) {
        levelgen::LevelDesc desc = levelgen::largeLevel(8, 36, 60, 300);
        for (auto &animation : desc.animations)
            animation.keyframes.resize(1);
        lie.spoil(desc);
        LevelPtr level = loadLevel(desc, levelgen::Format::TR4);
        LevelRenderer &renderer = level.renderer();
        bool &culling = renderer.viewCulling.enabled;
        ScopedSwitch<bool> off(culling, false);
        drawFrame(level, views[0]); // builds
        for (const View &v : views) {
            culling = false;
            const Frame all = drawFrame(level, v);
            culling = true;
            const Frame culled = drawFrame(level, v);
            EXPECT_FALSE(renderer.viewCulling.walk.active) << lie.name;
            EXPECT_TRUE(all.pixels == culled.pixels) << lie.name << ", view yaw " << v.yaw;
        }
    }
}

TEST(ViewCulling, ARoomStraddlingTheEdgeOfTheViewIsDrawn) {
    levelgen::LevelDesc desc;
    desc.pages.push_back(flatPage(255, 0, 0));
    desc.textureRects.push_back(inner(0));
    desc.rooms.resize(1);
    // A wall ahead whose middle is well off to the side: only its near edge is in view.
    addWall(desc.rooms[0], 2000, 0, -1000, 1600, 0);
    LevelPtr level = loadLevel(desc, levelgen::Format::TR4);
    const View ahead{0, 0, 0, 0, 0};
    drawFrame(level, ahead); // builds
    ScopedSwitch<bool> culling(level.renderer().viewCulling.enabled, true);
    const Frame f = drawFrame(level, ahead);
    EXPECT_EQ(roomsInViewCount(level.renderer(), *level), 1);
    int red = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            red += f.at(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(red, 0);
    EXPECT_LT(red, kSize * kSize);
}

TEST(ViewCulling, AnItemWhoseLimbReachesIntoViewIsDrawn) {
    // Two cubes: one at the item's origin, well left of the view, and one 1500 to its right on
    // the mesh tree, inside the view. The item's own box and its room say nothing here: the
    // room is empty, and only the tree's offset brings the second cube into view.
    levelgen::LevelDesc d;
    d.pages = {flatPage(255, 0, 0)};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    d.meshes = {levelgen::boxMesh({-60, -60, -60}, {60, 60, 60}, 0),
                levelgen::boxMesh({-60, -60, -60}, {60, 60, 60}, 0)};
    d.meshTrees = {0, 1500, 0, 0};
    addOneItem(d, 2, -2800, 0, -2000); // the view spans x -2000 to 2000 at this depth
    LevelPtr level = loadLevel(d, levelgen::Format::TR4);
    const View ahead{0, 0, 0, 0, 0};
    Frame all;
    {
        ScopedSwitch<bool> off(level.renderer().viewCulling.enabled, false);
        drawFrame(level, ahead); // builds
        all = drawFrame(level, ahead);
    }
    const Frame culled = drawFrame(level, ahead);
    int red = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            red += culled.at(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(red, 0);
    EXPECT_TRUE(all.pixels == culled.pixels);
}

TEST(ViewCulling, TheWalkKeepsWhatReachesIntoARoomItReachedOrLiesOutsideEveryRoom) {
    levelgen::LevelDesc desc = levelgen::largeLevel(8, 36, 60, 300);
    LevelPtr level = loadLevel(desc, levelgen::Format::TR4);
    LevelRenderer &renderer = level.renderer();
    const View view{13 * 1024, -1024, 13 * 1024, 0, 0}; // in the middle, level
    drawFrame(level, view);                             // builds
    ScopedSwitch<bool> culling(renderer.viewCulling.enabled, true);
    drawFrame(level, view);
    const PortalWalk &walk = renderer.viewCulling.walk;
    ASSERT_TRUE(walk.active);
    // The middle of a room's interior, in the level's 6 x 6 grid of rooms 4 sectors apart.
    auto middle = [](int room) {
        return make((room % 6) * 4096 + 3 * 1024, -512, (room / 6) * 4096 + 3 * 1024);
    };
    int unreached = -1, reached = -1;
    for (int r = 0; r < 36; ++r)
        (roomReached(walk, r) ? reached : unreached) = r;
    ASSERT_GE(unreached, 0);
    ASSERT_GE(reached, 0);
    const Vec4 small = make(100, 100, 100), u = middle(unreached), a = middle(reached);
    const struct Case {
        const char *what;
        Vec4 min, max;
        bool kept;
    } cases[] = {
        {"within a room not reached", subtract(u, small), add(u, small), false},
        {"from a room not reached into one reached", make(std::min(u.x, a.x), -600, std::min(u.z, a.z)),
         make(std::max(u.x, a.x), -400, std::max(u.z, a.z)), true},
        {"within a room reached", subtract(a, small), add(a, small), true},
        {"outside every room", make(-50000, -100, -50000), make(-49000, 100, -49000), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(boxMeetsReachedRoom(walk, c.min, c.max), c.kept) << c.what;
    // With the walk given up, everything is kept.
    PortalWalk off = walk;
    off.active = false;
    EXPECT_TRUE(boxMeetsReachedRoom(off, cases[0].min, cases[0].max));
}
