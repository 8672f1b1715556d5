// Frame rate of RenderLevel on a large level at 640 x 480 against the floor set by the same
// vertex buffers drawn in one tight loop (each with the matrix it was drawn with, nothing else),
// and the time from the end of a load to the last page in the atlas. Without a display it
// re-runs itself under xvfb-run.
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
#include <vector>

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
using bench::seconds;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 30;
constexpr int kRounds = 5;

void beginFrame(Engine &engine) {
    setViewport(engine, kWidth, kHeight);
    glDepthMask(GL_TRUE);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_BLEND);
    setTextureUnits(engine, true, false, false, false);
    Camera &c = engine.camera;
    c.fieldOfView = 90;
    updateCamera(c, 1.0f);
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
}

void drawLevelFrame(Engine &engine, Level &level, LevelRenderer &renderer) {
    beginFrame(engine);
    glPushMatrix();
    RenderLevel(level, renderer, benchSim, benchView, engine, true);
    glPopMatrix();
    glDisable(GL_LIGHTING);
}

// The floor: the recorded buffer draws alone, state set once.
void drawFloorFrame(Engine &engine, const Atlas &atlas, const std::vector<BufferDrawRecord> &draws,
                    bool lit) {
    beginFrame(engine);
    if (lit) {
        setupSceneLighting();
        setObjectLight(make(1, 1, 1, 0));
    }
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_CUTOUT);
    setClientArrays(7);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    for (const BufferDrawRecord &d : draws) {
        glLoadMatrixf(d.modelview);
        ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, d.name);
        glColorPointer(4, GL_FLOAT, d.recordSize, reinterpret_cast<const void *>(0));
        glTexCoordPointer(2, GL_FLOAT, d.recordSize, reinterpret_cast<const void *>(16));
        glVertexPointer(3, d.recordSize == kRecordSize16 ? GL_SHORT : GL_FLOAT, d.recordSize,
                        reinterpret_cast<const void *>(24));
        if (d.count > 0) glDrawArrays(GL_TRIANGLES, 0, d.count);
    }
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    setClientArrays(0);
    glDisable(GL_LIGHTING);
}

// Seconds per frame, by the wall clock and by the CPU time of the process (steadier on a busy
// machine); the best of the rounds given. Frames are drawn untimed for 60 ms first: after the
// heavy frames of another kind, a light view's frames are measured a tenth slower for the first
// 30 ms or so, whichever kind comes first (the machine's scheduler adapting, by its time scale).
struct Cost {
    double wall = 1e9, cpu = 1e9;
};
template <typename Draw> void measure(Engine &engine, Cost &cost, Draw draw) {
    for (Clock::time_point warm = Clock::now(); seconds(warm, Clock::now()) < 0.06;) {
        draw();
        swapEngine(engine);
    }
    glFinish();
    Clock::time_point start = Clock::now();
    double cpuStart = cpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
        draw();
        swapEngine(engine);
    }
    glFinish();
    cost.wall = std::min(cost.wall, seconds(start, Clock::now()) / kFrames);
    cost.cpu = std::min(cost.cpu, (cpuSeconds() - cpuStart) / kFrames);
}
} // namespace

int main(int argc, char **argv) {
    if (!bench::haveDisplay()) {
        bench::rerunUnderXvfb(argv, "bench_render");
        return 1;
    }
    (void)argc;
    std::string error;
    if (!platformInit(error)) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    PlatformWindow *window = createPlatformWindow(kWidth, kHeight, "bench_render");
    showPlatformWindow(window);
    auto engine = std::make_unique<Engine>();
    if (!initialiseEngine(*engine, window, kWidth, kHeight)) return 1;
    setSwapInterval(0);

    const int pages = 64, rooms = 150, meshes = 400, items = 2000;
    char path[] = "/tmp/vx_bench_render_XXXXXX.tr4";
    int fd = mkstemps(path, 4);
    if (fd < 0) return 1;
    close(fd);
    levelgen::writeLevelFile(path, levelgen::largeLevel(pages, rooms, meshes, items), levelgen::Format::TR4);
    auto level = std::make_unique<Level>();
    auto renderer = std::make_unique<LevelRenderer>();
    // The free camera: a walking character would pull the view after it.
    Camera &camera = engine->camera;
    camera.position = camera.targetPosition = make(3 * 1024, -1024, 3 * 1024);
    camera.yaw = camera.targetYaw = 45;
    camera.pitch = camera.targetPitch = -10;

    // Load, then one upload call per drawn frame until every page is in, as the main loop does.
    // The first load also creates the atlas; the second finds it.
    struct LoadTimes {
        double load = 0, toAtlas = 0, inUpload = 0;
        int frames = 0;
    } times[2];
    for (LoadTimes &t : times) {
        forgetLevelTables(*renderer); // as the main loop does before it empties the tables
        resetLevel(*level);
        Clock::time_point loadStart = Clock::now();
        LoadOutcome outcome = runFormatCheck(*level, ByteString(path));
        Clock::time_point loadEnd = Clock::now();
        if (!outcome.loaded) {
            std::fprintf(stderr, "bench_render: the level did not load\n");
            return 1;
        }
        t.load = seconds(loadStart, loadEnd);
        bool allIn = false;
        while (!allIn) {
            drawLevelFrame(*engine, *level, *renderer);
            swapEngine(*engine);
            Clock::time_point c = Clock::now();
            int before = renderer->atlas.pagesUploaded;
            allIn = uploadTexturePages(*renderer, *level);
            double spent = seconds(c, Clock::now());
            t.inUpload += spent;
            ++t.frames;
            if (std::getenv("VX_BENCH_VERBOSE"))
                std::printf("upload call %d: pages %d..%d in %.1f ms\n", t.frames, before,
                            renderer->atlas.pagesUploaded, 1000 * spent);
        }
        glFinish();
        t.toAtlas = seconds(loadEnd, Clock::now());
    }
    unlink(path);

    // This part draws everything, as the renderer did before it culled: its figures compare
    // with the earlier ones. The views below cull.
    bool &culling = renderer->viewCulling.enabled;
    std::vector<BufferDrawRecord> *&recorder = renderer->buffers.drawRecorder;
    culling = false;
    for (int i = 0; i < 3; ++i)
        drawLevelFrame(*engine, *level, *renderer); // batches are built on first visits
    std::vector<BufferDrawRecord> draws;
    recorder = &draws;
    drawLevelFrame(*engine, *level, *renderer);
    recorder = nullptr;
    long long triangles = 0;
    for (const BufferDrawRecord &d : draws)
        triangles += d.count / 3;

    Cost level_, litFloor, unlitFloor;
    for (int round = 0; round < kRounds; ++round) { // interleaved, so load from elsewhere hits all alike
        measure(*engine, level_, [&] { drawLevelFrame(*engine, *level, *renderer); });
        measure(*engine, litFloor, [&] { drawFloorFrame(*engine, renderer->atlas, draws, true); });
        measure(*engine, unlitFloor, [&] { drawFloorFrame(*engine, renderer->atlas, draws, false); });
    }

    std::printf(
        "level: %d pages, %d rooms, %d meshes, %d items; %zu buffer draws, %lld triangles per frame\n", pages,
        rooms, meshes, items, draws.size(), triangles);
    for (int i = 0; i < 2; ++i)
        std::printf(
            "%s: load %.1f ms; end of load to last page in the atlas %.1f ms over %d frames, %.1f ms of it "
            "in uploadTexturePages\n",
            i == 0 ? "first load (makes the atlas)" : "second load", 1000 * times[i].load,
            1000 * times[i].toAtlas, times[i].frames, 1000 * times[i].inUpload);
    std::printf("%-44s %8s %8s %12s\n", "640x480, best of 5 rounds of 30 frames", "fps", "ms", "cpu ms");
    auto row = [](const char *name, const Cost &c) {
        std::printf("%-44s %8.1f %8.2f %12.2f\n", name, 1 / c.wall, 1000 * c.wall, 1000 * c.cpu);
    };
    row("RenderLevel", level_);
    row("same buffers, tight loop, lighting on", litFloor);
    row("same buffers, tight loop, lighting off", unlitFloor);
    std::printf("ratio RenderLevel / floor (lighting on): %.2f by wall clock, %.2f by cpu time (goal 0.85)\n",
                litFloor.wall / level_.wall, litFloor.cpu / level_.cpu);

    // Eight fixed views, drawn with the frustum culling against the floor of drawing every
    // buffer of the level from the same view (the draws RenderLevel makes without culling).
    // "hidden": rooms whose statics and items the walls hid; "no hiding": culled, but with all of
    // those drawn. "1 by 1": culled, but every item mesh drawn on its own rather than in the
    // stream. VX_BENCH_VIEW=N measures view N alone.
    std::printf("\n%-34s %6s %6s %9s %9s %9s %9s %9s %7s\n", "view (640x480, culling on)", "rooms", "hidden",
                "fps", "no hiding", "1 by 1 fps", "floor fps", "cpu ms", "ratio");
    double sumFps = 0, sumUnhiddenFps = 0, sumFloorFps = 0, sumSeconds = 0, sumFloorSeconds = 0,
           sumSingleFps = 0;
    const char *only = std::getenv("VX_BENCH_VIEW");
    for (const LargeLevelView &v : kLargeLevelViews) {
        if (only && std::atoi(only) != &v - kLargeLevelViews) continue;
        camera.position = camera.targetPosition = make(v.x, v.y, v.z);
        camera.yaw = camera.targetYaw = v.yaw;
        camera.pitch = camera.targetPitch = v.pitch;
        forgetOcclusionHistory(renderer->occlusion); // each view from a fresh start
        culling = false;
        drawLevelFrame(*engine, *level, *renderer);
        std::vector<BufferDrawRecord> everything;
        recorder = &everything;
        drawLevelFrame(*engine, *level, *renderer);
        recorder = nullptr;
        culling = true;
        drawLevelFrame(*engine, *level, *renderer);
        const int32_t shown = roomsInViewCount(*renderer, *level);
        const int32_t hidden = hiddenRoomContentsCount(renderer->occlusion);
        Cost culled, unhidden, single, floor;
        for (int round = 0; round < kRounds; ++round) {
            measure(*engine, culled, [&] { drawLevelFrame(*engine, *level, *renderer); });
            renderer->occlusion.enabled = false;
            measure(*engine, unhidden, [&] { drawLevelFrame(*engine, *level, *renderer); });
            renderer->occlusion.enabled = true;
            renderer->meshBatch.enabled = false;
            measure(*engine, single, [&] { drawLevelFrame(*engine, *level, *renderer); });
            renderer->meshBatch.enabled = true;
            measure(*engine, floor, [&] { drawFloorFrame(*engine, renderer->atlas, everything, true); });
        }
        sumFps += 1 / culled.wall;
        sumSingleFps += 1 / single.wall;
        sumUnhiddenFps += 1 / unhidden.wall;
        sumSeconds += culled.wall, sumFloorSeconds += floor.wall;
        sumFloorFps += 1 / floor.wall;
        std::printf("%-34s %6d %6d %9.1f %9.1f %9.1f %9.1f %9.2f %7.2f\n", v.name, shown, hidden,
                    1 / culled.wall, 1 / unhidden.wall, 1 / single.wall, 1 / floor.wall, 1000 * culled.cpu,
                    floor.wall / culled.wall);
    }
    const double n = sizeof kLargeLevelViews / sizeof kLargeLevelViews[0];
    std::printf("mean over the views: %.1f fps culled, %.1f fps draw-everything floor: %.2f x (goal 2 x)\n",
                sumFps / n, sumFloorFps / n, sumFps / sumFloorFps);
    std::printf("without hiding what the walls hide: %.1f fps, %.2f x the floor\n", sumUnhiddenFps / n,
                sumUnhiddenFps / sumFloorFps);
    std::printf("culling alone (items one by one): %.1f fps, %.2f x the floor\n", sumSingleFps / n,
                sumSingleFps / sumFloorFps);
    // The mean of the rates leans on the light views; one frame of each view leans on the heavy.
    std::printf("one frame of each view: %.1f ms culled, %.1f ms floor: %.2f x\n", 1000 * sumSeconds,
                1000 * sumFloorSeconds, sumFloorSeconds / sumSeconds);

    releaseLevelRenderer(*renderer);
    shutDownEngine(*engine);
    return 0;
}
