// Item labels and side-list thumbnails on real GL: a far label keeps a readable size instead of
// shrinking to a few pixels, labels stay inside the area the shell leaves them (not over the
// cinema bars or the lines at the foot of the view), and a thumbnail stands upright in the view
// whatever the camera's pitch.
#include "levelgen/builder.h"
#include "render_fixture.h"

#include "render/debug_overlay.h"

namespace {
using namespace rendertest;
using levelgen::Format;

// One room, one movable (the character's type) and an item of it at (x, y, z).
LevelPtr levelWithItemAt(int x, int y, int z) {
    levelgen::LevelDesc d;
    d.pages = {flatPage(200, 40, 40)};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    d.meshes.push_back(levelgen::boxMesh({-100, -100, -100}, {100, 100, 100}, 0));
    levelgen::Keyframe k;
    k.bbox[0] = -100, k.bbox[1] = 100, k.bbox[2] = -100, k.bbox[3] = 100, k.bbox[4] = -100, k.bbox[5] = 100;
    k.rotations = {levelgen::Rotation{}};
    levelgen::Animation a;
    a.keyframes = {k};
    d.animations = {a};
    levelgen::Movable m;
    m.objectId = 0;
    m.meshCount = 1;
    m.animation = 0;
    d.movables.push_back(m);
    levelgen::Item it;
    it.typeId = 0;
    it.x = x, it.y = y, it.z = z;
    d.items.push_back(it);
    return loadLevel(d, Format::TR4);
}

// The rows (window rows, 0 at the bottom) that hold the labels' green: false when none do.
bool greenRows(const OverlayArea &area, LevelPtr &level, int &lowest, int &highest) {
    Engine &engine = sharedEngine();
    fixtureView().hideShelves = 1;
    fixtureView().showItemLabels = 1;
    stepWorld(*level, fixtureSim(), engine.camera, WorldInput{});
    setViewport(engine, kSize, kSize);
    glDepthMask(GL_TRUE);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    loadCamera(engine, View{});
    Camera &c = engine.camera;
    RenderDebug(*level, level.renderer(), fixtureSim(), fixtureView(), engine, c.position, cameraForward(c),
                cameraUp(c), cameraSide(c), area);
    setClientArrays(CA_NONE);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    lowest = kSize, highest = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t *p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            if (p[1] > 60 && p[0] < p[1] / 2) lowest = std::min(lowest, y), highest = std::max(highest, y);
        }
    return highest >= 0;
}

TEST(ItemLabels, AFarLabelKeepsAReadableSize) {
    // Two lines ("Item 0", "LARA") of at least 10 pixels each on this 128-pixel view: their
    // ink spans more than 12 rows however far the item is, within the labels' reach. Without a
    // floor the line at 7000 units would be one pixel high.
    for (int distance : {700, 3000, 7000}) {
        SCOPED_TRACE(distance);
        LevelPtr level = levelWithItemAt(0, 0, -distance);
        int lowest = 0, highest = 0;
        ASSERT_TRUE(greenRows(OverlayArea{}, level, lowest, highest));
        EXPECT_GT(highest - lowest, 12);
        EXPECT_LT(highest - lowest, kSize / 2) << "still a label, not a banner";
    }
}

TEST(ItemLabels, StayInsideTheAreaTheyAreGiven) {
    // Below the view's middle (y grows downwards in the level).
    LevelPtr level = levelWithItemAt(0, 300, -700);
    int lowest = 0, highest = 0;
    ASSERT_TRUE(greenRows(OverlayArea{}, level, lowest, highest));
    ASSERT_LT(lowest, kSize / 2) << "the label lies in the lower half";
    // The lower half is the foot's (or a cinema bar's): nothing of the label there.
    for (OverlayArea area : {OverlayArea{0, 0.5f, 1}, OverlayArea{0, 1, 0.5f}}) {
        if (greenRows(area, level, lowest, highest)) {
            EXPECT_GE(lowest, kSize / 2);
        }
    }
}

// A tall red box as the picture of movable 1 (movable 0 stands for the character).
LevelPtr levelWithTallMovable() {
    levelgen::LevelDesc d;
    d.pages = {flatPage(220, 30, 30)};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    for (int i = 0; i < 2; ++i)
        d.meshes.push_back(levelgen::boxMesh({-25, -100, -25}, {25, 100, 25}, 0));
    levelgen::Keyframe k;
    k.bbox[0] = -25, k.bbox[1] = 25, k.bbox[2] = -100, k.bbox[3] = 100, k.bbox[4] = -25, k.bbox[5] = 25;
    k.rotations = {levelgen::Rotation{}};
    levelgen::Animation a;
    a.keyframes = {k};
    d.animations = {a};
    for (uint32_t id : {0u, 100u}) {
        levelgen::Movable m;
        m.objectId = id;
        m.meshCount = 1;
        m.startingMesh = uint16_t(id == 0 ? 0 : 1);
        m.animation = 0;
        d.movables.push_back(m);
    }
    return loadLevel(d, Format::TR4);
}

// The rows of the right list's red, at a camera pitch (degrees).
int thumbnailHeight(LevelPtr &level, float pitch) {
    Engine &engine = sharedEngine();
    SimState &sim = fixtureSim();
    sim.walkMode = 0, sim.walkBlend = 0;
    sim.edit.scrollPosition2 = sim.edit.scrollTarget2 = 300;
    fixtureView().hideShelves = 0;
    setViewport(engine, kSize, kSize);
    glDepthMask(GL_TRUE);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    loadCamera(engine, View{0, 0, 0, 0, pitch});
    Camera &c = engine.camera;
    setupSceneLighting();
    glEnable(GL_LIGHTING);
    RenderDebug(*level, level.renderer(), sim, fixtureView(), engine, c.position, cameraForward(c),
                cameraUp(c), cameraSide(c));
    glDisable(GL_LIGHTING);
    sim.walkBlend = 0; // held in edit mode: the banner's easing would move it
    setClientArrays(CA_NONE);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lowest = kSize, highest = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = kSize * 3 / 4; x < kSize; ++x) {
            const uint8_t *p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            if (p[0] - p[1] > 50) lowest = std::min(lowest, y), highest = std::max(highest, y);
        }
    return highest - lowest;
}

TEST(SideListThumbnails, StandUprightWhateverThePitch) {
    LevelPtr level = levelWithTallMovable();
    thumbnailHeight(level, 0); // the first visit builds the batches
    const int level0 = thumbnailHeight(level, 0);
    ASSERT_GT(level0, 6) << "the tall box shows in the right list";
    // Looking down (or up) steeply, a card lying in the level's plane would show its top, a
    // third of its height; standing in the view's plane it shows its whole front.
    for (float pitch : {-65.0f, 65.0f}) {
        SCOPED_TRACE(pitch);
        EXPECT_GE(thumbnailHeight(level, pitch), level0 * 85 / 100);
    }
}

} // namespace
