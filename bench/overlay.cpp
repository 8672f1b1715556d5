// Frame cost of the edit-mode overlay: RenderLevel followed by RenderDebug with both side lists
// full of turning thumbnails (seven cards each) and the banner, against the same edit-mode frame
// with the lists and banner hidden (F6). Large level, 640 x 480. Without a display it re-runs
// itself under xvfb-run.
#include "bench_support.h"
#include "engine/camera_matrices.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "large_level_views.h"
#include "level/level.h"
#include "level/load_driver.h"
#include "levelgen/levelgen.h"
#include "platform/platform.h"
#include "render/debug_overlay.h"
#include "render/level_renderer.h"
#include "render/render_level.h"
#include "render/view_state.h"
#include "sim/sim_state.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The free camera's world beside the level, as the shell keeps it.
SimState benchSim = [] {
    SimState sim;
    sim.walkMode = sim.walkBlend = 0.0f;
    return sim;
}();
ViewState benchView;
using bench::Clock;
using bench::cpuSeconds;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 30;
constexpr int kRounds = 5;

// One frame as the main loop draws it, without the post-processing: the level, then the overlay.
void drawFrame(Engine &engine, Level &level, LevelRenderer &renderer) {
    setViewport(engine, kWidth, kHeight);
    glDepthMask(GL_TRUE);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_BLEND);
    setTextureUnits(engine, true, false, false, false);
    Camera &c = engine.camera;
    c.fieldOfView = 90;
    updateCamera(c, 1.0f);
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    const Vec4 position = c.position, forward = cameraForward(c), up = cameraUp(c), side = cameraSide(c);
    glPushMatrix();
    RenderLevel(level, renderer, benchSim, benchView, engine, true);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    RenderDebug(level, renderer, benchSim, benchView, engine, position, forward, up, side);
    glDisable(GL_LIGHTING);
    setClientArrays(CA_NONE);
}

struct Cost {
    double wall = 1e9, cpu = 1e9;
};
template <typename Draw> void measure(Engine &engine, Cost &cost, Draw draw) {
    glFinish();
    Clock::time_point start = Clock::now();
    double cpuStart = cpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
        draw();
        swapEngine(engine);
    }
    glFinish();
    cost.wall = std::min(cost.wall, std::chrono::duration<double>(Clock::now() - start).count() / kFrames);
    cost.cpu = std::min(cost.cpu, (cpuSeconds() - cpuStart) / kFrames);
}

// Edit mode either way, so that the level pass does the same work (its edit-mode drawing runs,
// the character update does not); the overlay shows both lists scrolled to their middle rows
// (seven cards each) and the banner, or is hidden as F6 hides it.
void setMode(bool overlay) {
    benchSim.walkMode = 0.0f;
    benchSim.walkBlend = 0.0f;
    benchView.hideShelves = overlay ? 0 : 1;
    benchSim.edit.scrollPosition1 = benchSim.edit.scrollTarget1 = 900;
    benchSim.edit.scrollPosition2 = benchSim.edit.scrollTarget2 = 900;
}
} // namespace

int main(int argc, char **argv) {
    if (!bench::haveDisplay()) {
        bench::rerunUnderXvfb(argv, "bench_overlay");
        return 1;
    }
    (void)argc;
    std::string error;
    if (!platformInit(error)) {
        std::fprintf(stderr, "bench_overlay: %s\n", error.c_str());
        return 1;
    }
    PlatformWindow *window = createPlatformWindow(kWidth, kHeight, "bench_overlay");
    showPlatformWindow(window);
    auto engine = std::make_unique<Engine>();
    if (!initialiseEngine(*engine, window, kWidth, kHeight)) return 1;
    setSwapInterval(0);

    char path[] = "/tmp/vx_bench_overlay_XXXXXX.tr4";
    int fd = mkstemps(path, 4);
    if (fd < 0) return 1;
    close(fd);
    levelgen::writeLevelFile(path, levelgen::largeLevel(), levelgen::Format::TR4);
    auto level = std::make_unique<Level>();
    auto renderer = std::make_unique<LevelRenderer>();
    LoadOutcome outcome = runFormatCheck(*level, ByteString(path));
    unlink(path);
    if (!outcome.loaded) {
        std::fprintf(stderr, "bench_overlay: the level did not load\n");
        return 1;
    }
    while (!uploadTexturePages(*renderer, *level)) {
    }
    Camera &camera = engine->camera;
    auto look = [&](const LargeLevelView &v) {
        camera.position = camera.targetPosition = make(v.x, v.y, v.z);
        camera.yaw = camera.targetYaw = v.yaw;
        camera.pitch = camera.targetPitch = v.pitch;
    };
    look(kLargeLevelViews[0]);

    // First visits build the batches of rooms, meshes and the cards' meshes.
    for (bool edit : {true, false}) {
        setMode(edit);
        for (int i = 0; i < 3; ++i)
            drawFrame(*engine, *level, *renderer);
    }
    int cards = 0;
    for (int i = 0; i < level->movables.count(); ++i)
        cards += std::abs(300 * i - 900) < 1000;
    for (int i = 0; i < level->meshLinks.count(); ++i)
        cards += std::abs(300 * i - 900) < 1000;
    std::printf("level: %d rooms, %d movables, %d mesh links, %d items; %d cards in edit mode\n",
                level->rooms.count(), level->movables.count(), level->meshLinks.count(), level->items.count(),
                cards);
    std::printf("640x480, best of %d rounds of %d frames; ms a frame (cpu ms)\n%-34s %16s %16s %8s\n",
                kRounds, kFrames, "view", "lists hidden", "lists and banner", "adds");

    // The overlay costs about the same in every view; what it adds to the frame depends on the view.
    double hiddenSeconds = 0, shownSeconds = 0;
    for (const LargeLevelView &v : kLargeLevelViews) {
        look(v);
        setMode(false);
        drawFrame(*engine, *level, *renderer); // rooms first in view are built
        Cost hidden, shown;
        for (int round = 0; round < kRounds; ++round) { // interleaved, so load from elsewhere hits both alike
            setMode(false);
            measure(*engine, hidden, [&] { drawFrame(*engine, *level, *renderer); });
            setMode(true);
            measure(*engine, shown, [&] { drawFrame(*engine, *level, *renderer); });
        }
        hiddenSeconds += hidden.wall, shownSeconds += shown.wall;
        std::printf("%-34s %7.2f (%6.2f) %7.2f (%6.2f) %7.1f%%\n", v.name, 1000 * hidden.wall,
                    1000 * hidden.cpu, 1000 * shown.wall, 1000 * shown.cpu,
                    100 * (shown.wall / hidden.wall - 1));
    }
    std::printf("over the views (one frame of each): the overlay adds %.1f %% (goal at most 30 %%)\n",
                100 * (shownSeconds / hiddenSeconds - 1));
    releaseLevelRenderer(*renderer);
    shutDownEngine(*engine);
    return 0;
}
