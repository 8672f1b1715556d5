// Shared set-up of the renderer's GL tests: one hidden-then-shown SDL window with the Engine
// on it, levels written by levelgen and loaded through the load driver (each with its renderer),
// a known camera, and pixel read-back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera_matrices.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "level/load_driver.h"
#include "levelgen/levelgen.h"
#include "platform/platform.h"
#include "render/level_renderer.h"
#include "render/render_level.h"
#include "render/view_state.h"
#include "sim/sim_state.h"
#include "sim/world_step.h"

namespace rendertest {

constexpr int kSize = 128; // window and viewport, square like the render target

struct Rgb {
    int r, g, b;
};

inline bool near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream &operator<<(std::ostream &os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// One window and engine for the whole test program: creating GL contexts is slow.
inline Engine &sharedEngine() {
    static Engine *engine = [] {
        std::string error;
        if (!platformInit(error)) {
            std::fprintf(stderr, "no display: %s\n", error.c_str());
            std::abort();
        }
        PlatformWindow *window = createPlatformWindow(kSize, kSize, "render test");
        showPlatformWindow(window);
        auto *e = new Engine;
        if (!initialiseEngine(*e, window, kSize, kSize)) {
            std::fprintf(stderr, "GL entry points missing\n");
            std::abort();
        }
        return e;
    }();
    return *engine;
}

inline std::string tempPath(const std::string &name) {
    static std::string dir = [] {
        char pattern[] = "/tmp/vx_render_test_XXXXXX";
        const char *made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir + "/" + name;
}

// A level and the renderer's state for it, as the shell keeps gLevel and its window's renderer: the
// renderer's GL objects (the atlas, the buffers of the rooms and meshes, the queries) go with it.
class LevelPtr {
  public:
    explicit LevelPtr(Level *level) : level_(level), renderer_(new LevelRenderer) {}
    Level &operator*() const { return *level_; }
    Level *operator->() const { return level_.get(); }
    LevelRenderer &renderer() const { return *renderer_; }

  private:
    struct Release {
        void operator()(LevelRenderer *renderer) const {
            releaseLevelRenderer(*renderer);
            delete renderer;
        }
    };
    std::unique_ptr<Level> level_;
    std::unique_ptr<LevelRenderer, Release> renderer_; // released before the level goes
};

// Sets a switch (view culling, occlusion culling, the mesh stream...) for the rest of the scope
// and puts back what it was.
template <typename T> class ScopedSwitch {
  public:
    ScopedSwitch(T &target, T value) : target_(target), was_(target) { target = value; }
    ~ScopedSwitch() { target_ = was_; }
    ScopedSwitch(const ScopedSwitch &) = delete;
    ScopedSwitch &operator=(const ScopedSwitch &) = delete;

  private:
    T &target_;
    T was_;
};

// Puts every page into the atlas, as the main loop's poll does over a few frames.
inline void uploadAll(LevelPtr &level) {
    for (int i = 0; i < 1000 && !uploadTexturePages(level.renderer(), *level); ++i) {
    }
}

// The world and view state beside the level the tests draw, as the shell keeps them; a new
// level starts them afresh.
inline SimState &fixtureSim() {
    static SimState sim;
    return sim;
}
inline ViewState &fixtureView() {
    static ViewState view;
    return view;
}

// Writes the description in `format` and loads it the way the worker does.
inline LevelPtr loadLevel(const levelgen::LevelDesc &desc, levelgen::Format format,
                          const levelgen::Breakage &breakage = {}) {
    sharedEngine(); // the atlas is made in the tests' GL context, even by a test's first load
    LevelPtr level(new Level);
    fixtureSim() = SimState{};
    fixtureView() = ViewState{};
    std::string path = tempPath("level" + levelgen::extensionFor(format));
    levelgen::writeLevelFile(path, desc, format, breakage);
    LoadOutcome outcome = runFormatCheck(*level, ByteString(path.c_str()));
    EXPECT_TRUE(outcome.loaded) << levelgen::formatName(format) << ": "
                                << (outcome.message ? outcome.message : "");
    uploadAll(level);
    return level;
}

struct View {
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0;
};

// One frame as the main loop runs it: the world step, clear, camera matrices, RenderLevel, read
// back.
struct Frame {
    std::vector<uint8_t> pixels;
    Rgb at(int x, int y) const { // window coordinates, y up
        const uint8_t *p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    Rgb centre() const { return at(kSize / 2, kSize / 2); }
};

struct DrawOptions {
    uint8_t drawSwitch3 = 1, drawSwitch4 = 1, textureUnit0 = 1;
};

inline void loadCamera(Engine &engine, const View &v) {
    Camera &c = engine.camera;
    c.position = c.targetPosition = make(v.x, v.y, v.z);
    c.yaw = c.targetYaw = v.yaw;
    c.pitch = c.targetPitch = v.pitch;
    c.fieldOfView = 90;
    updateCamera(c, 1.0f);
}

inline Frame drawFrame(LevelPtr &level, const View &view, DrawOptions options = {}) {
    Engine &engine = sharedEngine();
    stepWorld(*level, fixtureSim(), engine.camera, WorldInput{});
    ViewState &shown = fixtureView();
    shown.drawItems = options.drawSwitch3, shown.drawStatics = options.drawSwitch4;
    setViewport(engine, kSize, kSize);
    glDepthRange(0, 1);
    glDepthMask(GL_TRUE);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_BLEND);
    setTextureUnits(engine, options.textureUnit0 != 0, false, false, false);
    loadCamera(engine, view);
    glPushMatrix();
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    RenderLevel(*level, level.renderer(), fixtureSim(), shown, engine, options.textureUnit0 != 0);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    setClientArrays(CA_NONE);
    Frame f;
    f.pixels.resize(static_cast<size_t>(kSize) * kSize * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels.data());
    return f;
}

// Window position of a world point under the view, through the same matrices GL uses.
inline bool project(const View &view, float x, float y, float z, int &wx, int &wy) {
    loadCamera(sharedEngine(), view);
    GLdouble model[16], proj[16], ox, oy, oz;
    GLint viewport[4] = {0, 0, kSize, kSize};
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    if (!gluProject(x, y, z, model, proj, viewport, &ox, &oy, &oz)) return false;
    wx = static_cast<int>(std::lround(ox)), wy = static_cast<int>(std::lround(oy));
    return wx >= 0 && wx < kSize && wy >= 0 && wy < kSize && oz > 0 && oz < 1;
}

// ---- Level descriptions ----------------------------------------------------------------------

inline levelgen::Page flatPage(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    levelgen::Page p;
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        p.rgba[i] = r, p.rgba[i + 1] = g, p.rgba[i + 2] = b, p.rgba[i + 3] = a;
    return p;
}

// The inner part of a page, away from its neighbours in the atlas (linear filtering).
inline levelgen::TextureRect inner(int page, uint16_t attribute = 0) {
    return levelgen::textureRegion(page, 32, 32, 192, 192, attribute);
}

// A wall quad facing a camera at the origin that looks along -z (yaw 0, pitch 0): centred on
// (cx, cy) at depth z, `half` units to each side. Its corners are the screen's top-left,
// top-right, bottom-right and bottom-left (clockwise, the order culling keeps), so the texture
// shows upright. World x grows to the left of the screen and y downwards.
inline size_t addWall(levelgen::Room &room, int cx, int cy, int z, int half, uint16_t texture,
                      uint8_t r = 255, uint8_t g = 255, uint8_t b = 255, bool backFacing = false) {
    const int xs[4] = {cx + half, cx - half, cx - half, cx + half};
    const int ys[4] = {cy - half, cy - half, cy + half, cy + half};
    levelgen::Face face;
    for (int i = 0; i < 4; ++i) {
        levelgen::RoomVertex v;
        v.x = int16_t(xs[i] - room.x), v.y = int16_t(ys[i]), v.z = int16_t(z - room.z);
        levelgen::shadeVertex(v, r, g, b);
        face.v[backFacing ? 3 - i : i] = uint16_t(room.vertices.size());
        room.vertices.push_back(v);
    }
    face.texture = texture;
    room.rectangles.push_back(face);
    return room.rectangles.size() - 1;
}

// Movable 1, object 100: the level's first meshes (one per turn, along the level's mesh tree)
// held in one pose of an animation of one keyframe. Movable 0 stands in for the character.
inline void addOnePoseMovable(levelgen::LevelDesc &d, std::vector<levelgen::Rotation> rotations) {
    levelgen::Keyframe k;
    k.rotations = std::move(rotations);
    levelgen::Animation a;
    a.keyframes = {k};
    d.animations = {a};
    levelgen::Movable character;
    character.objectId = 0;
    levelgen::Movable m;
    m.objectId = 100;
    m.meshCount = uint16_t(k.rotations.size());
    m.animation = 0;
    d.movables = {character, m};
}

// An unlit item of object 100 at (x, y, z) in room 0.
inline levelgen::Item unlitItem(int x, int y, int z) {
    levelgen::Item item;
    item.typeId = 100;
    item.x = x, item.y = y, item.z = z;
    item.intensity1 = 0;
    return item;
}

// One unlit item at (x, y, z): the movable of the first `meshCount` meshes with every turn 0.
// Item 0 is a stand-in behind a camera at the origin, since item 0 is always drawn as the
// character.
inline void addOneItem(levelgen::LevelDesc &d, int meshCount, int x, int y, int z) {
    addOnePoseMovable(d, std::vector<levelgen::Rotation>(size_t(meshCount), levelgen::Rotation{0, 0, 0}));
    levelgen::Item standIn;
    standIn.z = 2000;
    d.items = {standIn, unlitItem(x, y, z)};
}

} // namespace rendertest
