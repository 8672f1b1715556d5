// The debug overlay and the sprites on real GL: item labels name the fourth generation's types,
// the banner and the thumbnail lists come with edit mode and go with walk mode, an item sprite
// shows the picture of its frame and a room sprite stands on its vertex.
#include "levelgen/builder.h"
#include "render_fixture.h"

#include <algorithm>
#include <functional>

#include "engine/font.h"
#include "render/debug_overlay.h"

namespace {
using namespace rendertest;
using levelgen::Format;

const View kAhead{0, 0, 0, 0, 0}; // at the origin, looking along -z

// The window's pixels after `draw` ran on a cleared frame with the main loop's lighting.
Frame overlayFrame(const View &view, const std::function<void(Engine &)> &draw, float grey = 0) {
    Engine &engine = sharedEngine();
    setViewport(engine, kSize, kSize);
    glDepthMask(GL_TRUE);
    clearEngine(engine, grey, grey, grey, 0, 1.0f);
    loadCamera(engine, view);
    setupSceneLighting();
    setObjectLight(make(1, 1, 1, 0));
    glDisable(GL_LIGHTING);
    glEnable(GL_LIGHTING);
    draw(engine);
    glDisable(GL_LIGHTING);
    setClientArrays(CA_NONE);
    Frame f;
    f.pixels.resize(static_cast<size_t>(kSize) * kSize * 4);
    glFinish();
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels.data());
    return f;
}

// One frame of the loop's overlay: the world step, then the overlay over the cleared view.
Frame overlay(LevelPtr &level, const View &view, float grey = 0) {
    stepWorld(*level, fixtureSim(), sharedEngine().camera, WorldInput{});
    return overlayFrame(
        view,
        [&](Engine &engine) {
            Camera &c = engine.camera;
            RenderDebug(*level, level.renderer(), fixtureSim(), fixtureView(), engine, c.position,
                        cameraForward(c), cameraUp(c), cameraSide(c));
        },
        grey);
}

int differing(const Frame &a, const Frame &b, int x0 = 0, int x1 = kSize, int y0 = 0, int y1 = kSize) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!near(a.at(x, y), b.at(x, y), 8)) ++n;
    return n;
}

levelgen::Item itemAt(int type, int x, int y, int z) {
    levelgen::Item it;
    it.typeId = int16_t(type);
    it.x = x, it.y = y, it.z = z;
    return it;
}

// One room, a few cubes as movables and static meshes, items of the given types in a row.
levelgen::LevelDesc overlayLevel(const std::vector<int> &itemTypes) {
    levelgen::LevelDesc d;
    d.pages = {flatPage(200, 40, 40)};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    for (int i = 0; i < 4; ++i)
        d.meshes.push_back(levelgen::boxMesh({-100, -100, -100}, {100, 100, 100}, 0));
    levelgen::Keyframe k;
    k.bbox[0] = -100, k.bbox[1] = 100, k.bbox[2] = -100, k.bbox[3] = 100, k.bbox[4] = -100, k.bbox[5] = 100;
    k.rotations = {levelgen::Rotation{}};
    levelgen::Animation a;
    a.keyframes = {k};
    d.animations = {a};
    for (uint32_t id : {0u, 100u, 101u}) {
        levelgen::Movable m;
        m.objectId = id;
        m.meshCount = 1;
        m.startingMesh = uint16_t(id == 0 ? 0 : id - 99);
        m.animation = 0;
        d.movables.push_back(m);
    }
    for (uint16_t i = 0; i < 3; ++i) {
        levelgen::StaticMesh s;
        s.id = i;
        s.mesh = i;
        d.staticMeshes.push_back(s);
    }
    for (size_t i = 0; i < itemTypes.size(); ++i)
        d.items.push_back(itemAt(itemTypes[i], 300 - 600 * int(i), 0, -700));
    return d;
}

// The labels as RenderDebug would draw them, written out by hand.
void drawLabels(Engine &engine,
                const std::vector<std::pair<Vec4, std::pair<const char *, const char *>>> &labels) {
    loadCameraMatrices(engine.camera);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    glColor4f(0.15f, 0.75f, 0.15f, 1.0f);
    const Vec4 up = cameraUp(engine.camera);
    for (const auto &[at, lines] : labels) {
        drawLabel(engine, engine.defaultFont, lines.first, at, 100);
        drawLabel(engine, engine.defaultFont, lines.second, add(at, scale(up, 100)), 100);
    }
}

TEST(RenderOverlay, ItemLabelsNameTheFourthGenerationTypes) {
    LevelPtr level = loadLevel(overlayLevel({0, 500}), Format::TR4);
    fixtureView().hideShelves = 1;
    const Frame none = overlay(level, kAhead);
    EXPECT_EQ(differing(none, overlayFrame(kAhead, [](Engine &) {})), 0) << "labels are off by default";

    fixtureView().showItemLabels = 1;
    const Frame shown = overlay(level, kAhead);
    const Vec4 p0 = make(300, 0, -700), p1 = make(-300, 0, -700);
    const Frame expected = overlayFrame(kAhead, [&](Engine &e) {
        drawLabels(e, {{p0, {"Item 0", "LARA"}}, {p1, {"Item 1", "Type 500"}}});
    });
    const Frame wrongName = overlayFrame(kAhead, [&](Engine &e) {
        drawLabels(e, {{p0, {"Item 0", "PISTOLS_ANIM"}}, {p1, {"Item 1", "Type 500"}}});
    });
    int green = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (shown.at(x, y).g > 100 && shown.at(x, y).r < 100) ++green;
    EXPECT_GT(green, 40) << "the labels are drawn in green";
    EXPECT_LE(differing(shown, expected), 2);
    EXPECT_GT(differing(shown, wrongName), 20) << "another name would show";

    // Out of reach: 8184 units or more from the camera.
    const Frame far = overlay(level, View{0, 0, 8184 - 700 + 1, 0, 0});
    EXPECT_EQ(differing(far, overlayFrame(View{0, 0, 8184 - 700 + 1, 0, 0}, [](Engine &) {})), 0);
}

TEST(RenderOverlay, EditModeBringsTheBannerAndBothLists) {
    LevelPtr level = loadLevel(overlayLevel({0}), Format::TR4);
    const float grey = 0.5f;
    const Frame empty = overlayFrame(
        kAhead, [](Engine &) {}, grey);

    fixtureSim().walkMode = 0, fixtureSim().walkBlend = 0;
    // Movable 1 in the middle of its list: movable 0 stands for the character and has no picture.
    fixtureSim().edit.scrollPosition2 = fixtureSim().edit.scrollTarget2 = 300;
    fixtureSim().edit.gizmoMode = 3;
    overlay(level, kAhead, grey); // the first visit builds the meshes' batches and the boxes
    fixtureSim().walkBlend = 0;
    const Frame edit = overlay(level, kAhead, grey);
    EXPECT_EQ(fixtureSim().edit.gizmoMode, 3);
    // The banner darkens the top rows; the two lists stand near the left and right edges.
    EXPECT_GT(differing(edit, empty, 0, kSize, kSize - 6, kSize), kSize * 3) << "banner";
    EXPECT_GT(differing(edit, empty, 0, kSize / 4, 0, kSize - 8), 30) << "one list";
    EXPECT_GT(differing(edit, empty, kSize * 3 / 4, kSize, 0, kSize - 8), 30) << "the other list";
    EXPECT_EQ(differing(edit, empty, kSize * 3 / 8, kSize * 5 / 8, 0, kSize - 16), 0)
        << "the middle stays clear";
    // The middle card of each list shows its cube in the cube's red (on the grey, under the
    // additive lines of its wire box).
    {
        Engine &engine = sharedEngine();
        loadCamera(engine, kAhead);
        const Camera &c = engine.camera;
        for (float d : {850.0f, -850.0f}) {
            const Vec4 centre =
                subtract(add(c.position, scale(cameraForward(c), 1024)), scale(cameraSide(c), d));
            int x = 0, y = 0;
            ASSERT_TRUE(project(kAhead, centre.x, centre.y, centre.z, x, y));
            int red = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const Rgb at =
                        edit.at(std::clamp(x + dx, 0, kSize - 1), std::clamp(y + dy, 0, kSize - 1));
                    red += at.r - at.g > 50; // the wire box adds about as much red as green
                }
            EXPECT_GT(red, 20) << "card at " << d;
        }
    }

    // F6 hides both; the blend stays with the mode.
    fixtureView().hideShelves = 1;
    EXPECT_EQ(differing(overlay(level, kAhead, grey), empty), 0);
    EXPECT_FLOAT_EQ(fixtureSim().walkBlend, 0);
    fixtureView().hideShelves = 0;

    // Walk mode: the blend eases to 1 and everything leaves; the gizmo goes back to 0.
    fixtureSim().walkMode = 1;
    for (int i = 0; i < 80; ++i)
        overlay(level, kAhead, grey);
    EXPECT_GT(fixtureSim().walkBlend, 0.95f);
    const Frame walk = overlay(level, kAhead, grey);
    EXPECT_EQ(differing(walk, empty), 0);
    EXPECT_EQ(fixtureSim().edit.gizmoMode, 0);
}

TEST(RenderOverlay, ScrollEasesTowardItsClampedTarget) {
    LevelPtr level = loadLevel(overlayLevel({0}), Format::TR4);
    fixtureView().hideShelves = 1;
    ASSERT_EQ(level->movables.count(), 3);
    fixtureSim().edit.scrollTarget2 = 2000;
    overlay(level, kAhead);
    EXPECT_FLOAT_EQ(fixtureSim().edit.scrollPosition2, 200); // one tenth of the way to the old target
    EXPECT_FLOAT_EQ(fixtureSim().edit.scrollTarget2, 600);
    for (int i = 0; i < 200; ++i)
        overlay(level, kAhead);
    EXPECT_NEAR(fixtureSim().edit.scrollPosition2, 600, 0.5f);
}

// ---- Sprites ---------------------------------------------------------------------------------

// Page 0 holds three 64 x 64 squares: red, green, blue.
levelgen::Page threeSquares() {
    levelgen::Page p;
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t *t = &p.rgba[(size_t(y) * 256 + x) * 4];
            if (x < 192 && y < 64) {
                const uint8_t *c = colours[x / 64];
                t[0] = c[0], t[1] = c[1], t[2] = c[2], t[3] = 255;
            }
        }
    return p;
}

Rgb colourNear(const Frame &f, const View &view, Vec4 p) {
    int x = 0, y = 0;
    EXPECT_TRUE(project(view, p.x, p.y, p.z, x, y)) << p.x << " " << p.y << " " << p.z;
    return f.at(x, y);
}

// Where the middle of a sprite standing on `p` shows: half its height along the camera's up.
Vec4 spriteMiddle(const View &view, Vec4 p, float height) {
    loadCamera(sharedEngine(), view);
    return add(p, scale(cameraUp(sharedEngine().camera), -height * 0.5f));
}

TEST(RenderSprites, ItemSpriteShowsThePictureOfItsFrame) {
    levelgen::LevelDesc d;
    d.pages = {threeSquares()};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    for (int i = 0; i < 3; ++i)
        d.spriteTextures.push_back(levelgen::spriteRegion(0, 64 * i + 8, 8, 48, 48));
    d.spriteSequences.push_back(levelgen::SpriteSequence{300, -3, 0});
    d.items = {itemAt(300, 0, 0, -600), itemAt(300, 0, 0, -800)};
    LevelPtr level = loadLevel(d, Format::TR2);
    ASSERT_EQ(level->items.count(), 2);
    ASSERT_EQ(level->items[1].spriteSequenceIndex, 0);
    const float height = 2.0f * ((48 * 256 + 255) >> 7);
    const Vec4 middle = spriteMiddle(kAhead, make(0, 0, -800), height);
    struct Case {
        int frame;
        Rgb colour;
    };
    const Case cases[] = {{0, {255, 0, 0}}, {30, {0, 255, 0}}, {60, {0, 0, 255}}, {95, {255, 0, 0}}};
    for (const Case &c : cases) {
        level->items[1].currentFrame = c.frame;
        const Frame f = drawFrame(level, kAhead);
        EXPECT_TRUE(near(colourNear(f, kAhead, middle), c.colour, 40))
            << "frame " << c.frame << ": " << colourNear(f, kAhead, middle);
    }
    // Item 0 is never a sprite: nothing in front of the one behind it.
    level->items[1].currentFrame = 30;
    const Frame f = drawFrame(level, kAhead);
    EXPECT_TRUE(near(colourNear(f, kAhead, middle), {0, 255, 0}, 40));
}

TEST(RenderSprites, RoomSpriteStandsOnItsVertex) {
    levelgen::LevelDesc d;
    d.pages = {threeSquares()};
    d.textureRects = {inner(0)};
    d.rooms.resize(1);
    levelgen::Room &room = d.rooms[0];
    room.x = -400, room.z = 0;
    levelgen::RoomVertex v;
    v.x = 200, v.y = 0, v.z = -1000; // world (-200, 0, -1000)
    room.vertices.push_back(v);
    room.sprites.push_back(levelgen::RoomSprite{0, 1});
    room.sprites.push_back(levelgen::RoomSprite{0, 9}); // no such texture: skipped
    room.sprites.push_back(levelgen::RoomSprite{7, 0}); // no such vertex: skipped
    d.spriteTextures.push_back(levelgen::spriteRegion(0, 8, 8, 48, 48));
    d.spriteTextures.push_back(levelgen::spriteRegion(0, 136, 8, 48, 48));
    LevelPtr level = loadLevel(d, Format::TR4);
    const float height = 2.0f * ((48 * 256 + 255) >> 7);
    const Frame f = drawFrame(level, kAhead);
    EXPECT_TRUE(
        near(colourNear(f, kAhead, spriteMiddle(kAhead, make(-200, 0, -1000), height)), {0, 0, 255}, 40));
    // Not where the vertex would be without the room's own position.
    EXPECT_TRUE(near(colourNear(f, kAhead, spriteMiddle(kAhead, make(200, 0, -1000), height)), {0, 0, 0}, 8));
}

} // namespace
