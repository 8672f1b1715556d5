// The cost of the post-processing passes (ambient occlusion, bloom) at two render resolutions,
// and the frame rate of the large level rendered into a target and blitted to the window with
// both passes on against both off. Without a display it re-runs itself under xvfb-run.
#include "bench_support.h"
#include "engine/camera_matrices.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/post_process.h"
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
#include <cmath>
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
// The frames are rendered at 640 x 480 and at 1280 x 720 and shown 1:1 in a window of that size;
// the passes alone are timed into targets.
constexpr int kWindowWidth = 640, kWindowHeight = 480;
constexpr int kRounds = 5;

// Seconds per call by the wall clock and by the CPU time of the process (steadier on a busy
// machine; with llvmpipe's threads it may exceed the wall time); the best of the rounds.
struct Cost {
    double wall = 1e9, cpu = 1e9;
};

// glFinish around each batch, so the rasteriser's work is counted.
template <typename Work> void bestOf(Cost &cost, int calls, Work work) {
    for (int round = 0; round < kRounds; ++round) {
        glFinish();
        Clock::time_point start = Clock::now();
        double cpuStart = cpuSeconds();
        for (int i = 0; i < calls; ++i)
            work();
        glFinish();
        cost.wall = std::min(cost.wall, seconds(start, Clock::now()) / calls);
        cost.cpu = std::min(cost.cpu, (cpuSeconds() - cpuStart) / calls);
    }
}

void drawLevelInto(Engine &engine, Level &level, LevelRenderer &renderer, const RenderTarget &target) {
    bindRenderTarget(target);
    glDepthMask(GL_TRUE);
    clearRenderTarget(target, 0, 0, 0, 0, 1.0f);
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_BLEND);
    setTextureUnits(engine, true, false, false, false);
    Camera &c = engine.camera;
    c.fieldOfView = 90;
    updateCamera(c, 1.0f);
    glPushMatrix();
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    RenderLevel(level, renderer, benchSim, benchView, engine, true);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    setClientArrays(0);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    setTextureUnits(engine, true, false, false, false);
    glColor4f(1, 1, 1, 1);
}

void blit(Engine &engine, const RenderTarget &target) {
    bindWindowTarget(engine);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    bindColourTexture(target);
    drawFullQuad();
}

std::vector<uint8_t> readColour(const RenderTarget &target) {
    std::vector<uint8_t> rgba(size_t(target.width) * target.height * 4);
    bindRenderTarget(target);
    glReadPixels(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Peak signal-to-noise ratio of the red, green and blue channels, in dB (999 when equal).
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    double squares = 0;
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++n) {
            const double d = double(a[i + c]) - double(b[i + c]);
            squares += d * d;
        }
    if (squares == 0 || n == 0) return 999;
    return 10 * std::log10(255.0 * 255.0 / (squares / double(n)));
}
} // namespace

int main(int, char **argv) {
    if (!bench::haveDisplay()) {
        bench::rerunUnderXvfb(argv, "bench_post");
        return 1;
    }
    std::string error;
    if (!platformInit(error)) {
        std::fprintf(stderr, "bench_post: %s\n", error.c_str());
        return 1;
    }
    PlatformWindow *window = createPlatformWindow(kWindowWidth, kWindowHeight, "bench_post");
    showPlatformWindow(window);
    auto engine = std::make_unique<Engine>();
    if (!initialiseEngine(*engine, window, kWindowWidth, kWindowHeight)) return 1;
    setSwapInterval(0);

    RenderTarget *targets[2] = {new RenderTarget, new RenderTarget};
    for (RenderTarget *t : targets) {
        createRenderTarget(*t, 0, true, 800, 600, false);
        setRenderTargetWrap(*t, false);
    }
    ShaderProgram ambientOcclusion;
    constructAmbientOcclusionShader(ambientOcclusion);
    PostProcessing post;
    if (!compileAmbientOcclusionShader(ambientOcclusion) || !setUpPostProcessing(post)) {
        std::fprintf(stderr, "bench_post: the programs did not link\n");
        return 1;
    }

    char path[] = "/tmp/vx_bench_post_XXXXXX.tr4";
    int fd = mkstemps(path, 4);
    if (fd < 0) return 1;
    close(fd);
    levelgen::writeLevelFile(path, levelgen::largeLevel(), levelgen::Format::TR4);
    auto level = std::make_unique<Level>();
    auto renderer = std::make_unique<LevelRenderer>();
    LoadOutcome outcome = runFormatCheck(*level, ByteString(path));
    unlink(path);
    if (!outcome.loaded) {
        std::fprintf(stderr, "bench_post: the level did not load\n");
        return 1;
    }
    while (!uploadTexturePages(*renderer, *level)) {
    }
    // The free camera: a walking character would pull the view after it.
    Camera &camera = engine->camera;
    auto look = [&](const LargeLevelView &v) {
        camera.position = camera.targetPosition = make(v.x, v.y, v.z);
        camera.yaw = camera.targetYaw = v.yaw;
        camera.pitch = camera.targetPitch = v.pitch;
    };
    look(kLargeLevelViews[0]);

    const PostControls controls;
    const int sizes[2][2] = {{640, 480}, {1280, 720}};
    for (const auto &size : sizes) {
        for (RenderTarget *t : targets)
            resizeRenderTarget(*t, size[0], size[1]);
        for (int i = 0; i < 3; ++i)
            drawLevelInto(*engine, *level, *renderer, *targets[0]); // batches are built on first visits
        Cost ssao, glow;
        bestOf(ssao, 20,
               [&] { runAmbientOcclusionPass(ambientOcclusion, post, controls, *targets[0], *targets[1]); });
        bestOf(glow, 20, [&] { runBloomPass(post.bloom, controls, *targets[0], *targets[1]); });
        std::printf("%d x %d: SSAO pass %.2f ms (CPU %.2f ms), bloom pass %.2f ms (CPU %.2f ms)\n", size[0],
                    size[1], 1000 * ssao.wall, 1000 * ssao.cpu, 1000 * glow.wall, 1000 * glow.cpu);
    }

    auto frame = [&](bool passes) {
        drawLevelInto(*engine, *level, *renderer, *targets[0]);
        int shown = runPostProcessing(passes, passes, ambientOcclusion, controls, post, targets);
        blit(*engine, *targets[shown]);
        swapEngine(*engine);
        return shown;
    };
    const int goals[2] = {60, 30};
    for (int s = 0; s < 2; ++s) {
        const int width = sizes[s][0], height = sizes[s][1];
        for (RenderTarget *t : targets)
            resizeRenderTarget(*t, width, height);
        setWindowClientSize(window, width, height);
        setViewport(*engine, width, height);
        std::printf(
            "\nlarge level rendered at %d x %d, shown 1:1 in a %d x %d window, best of %d rounds of 15 "
            "frames; the picture against the passes at full quality:\n"
            "%-34s %9s %9s %12s %9s\n",
            width, height, width, height, 2 * kRounds, "view", "off fps", "on fps", "on CPU ms", "PSNR dB");
        double offSeconds = 0, onSeconds = 0;
        double worstOn = 1e9, worstPsnr = 1e9;
        for (const LargeLevelView &v : kLargeLevelViews) {
            look(v);
            frame(false); // rooms first in view are built
            post.fullQuality = true;
            const std::vector<uint8_t> full = readColour(*targets[frame(true)]);
            post.fullQuality = false;
            const double db = psnr(full, readColour(*targets[frame(true)]));
            worstPsnr = std::min(worstPsnr, db);
            Cost off, on;
            for (int round = 0; round < 2; ++round) { // interleaved, so load from elsewhere hits both alike
                bestOf(off, 15, [&] { frame(false); });
                bestOf(on, 15, [&] { frame(true); });
            }
            offSeconds += off.wall, onSeconds += on.wall;
            worstOn = std::min(worstOn, 1 / on.wall);
            std::printf("%-34s %9.1f %9.1f %12.1f %9.1f\n", v.name, 1 / off.wall, 1 / on.wall, 1000 * on.cpu,
                        db);
        }
        const double n = sizeof kLargeLevelViews / sizeof kLargeLevelViews[0];
        std::printf(
            "%d x %d over the views (frames / time): both passes off %.1f fps, both on %.1f fps; slowest "
            "view with both on %.1f fps (goal %d fps); lowest PSNR %.1f dB (goal 35 dB)\n",
            width, height, n / offSeconds, n / onSeconds, worstOn, goals[s], worstPsnr);
    }

    releasePostProcessing(post);
    destroyShaderProgram(ambientOcclusion);
    for (RenderTarget *t : targets)
        destroyRenderTarget(t);
    releaseLevelRenderer(*renderer);
    shutDownEngine(*engine);
    return 0;
}
