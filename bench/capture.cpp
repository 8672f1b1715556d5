// Recording costs at 1280 x 720: the main thread's share of a captured frame (read-back plus
// hand-off to the worker), the worker's encode time per frame for each codec, and the frame
// rate of a frame loop that draws a level with and without a recording running. Without a
// display it re-runs itself under xvfb-run.
#include "capture/capture.h"
#include "bench_support.h"
#include "capture/video_writer.h"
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

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
constexpr int kWidth = 1280, kHeight = 720;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void drawFrame(Engine &engine, Level &level, LevelRenderer &renderer) {
    setViewport(engine, kWidth, kHeight);
    glDepthMask(GL_TRUE);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    setTextureUnits(engine, true, false, false, false);
    engine.camera.fieldOfView = 90;
    updateCamera(engine.camera, 1.0f);
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    glPushMatrix();
    RenderLevel(level, renderer, benchSim, benchView, engine, true);
    glPopMatrix();
    glDisable(GL_LIGHTING);
}

// Frames a second of `frames` drawn frames, each handed to the capture hook as the loop does.
double loopRate(Engine &engine, Level &level, LevelRenderer &renderer, int frames) {
    auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        drawFrame(engine, level, renderer);
        captureVideoFrame(engine);
        swapEngine(engine);
    }
    glFinish();
    return frames / (ms(start, Clock::now()) / 1000);
}
} // namespace

int main(int argc, char **argv) {
    (void)argc;
    if (!bench::haveDisplay()) {
        bench::rerunUnderXvfb(argv, "bench_capture", "1920x1200x24");
        return 1;
    }
    const std::string folder =
        std::filesystem::temp_directory_path() / ("vx-bench-capture-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    captureSettings.folder = folder;

    // The worker's side: encode and write 60 frames of a real rendered picture per codec.
    std::string error;
    if (!platformInit(error)) return std::fprintf(stderr, "bench_capture: %s\n", error.c_str()), 1;
    PlatformWindow *window = createPlatformWindow(kWidth, kHeight, "bench_capture");
    showPlatformWindow(window);
    auto engine = std::make_unique<Engine>();
    if (!initialiseEngine(*engine, window, kWidth, kHeight)) return 1;
    setSwapInterval(0);
    const std::string levelPath = folder + "/level.tr4";
    levelgen::writeLevelFile(levelPath, levelgen::largeLevel(16, 40, 100, 200), levelgen::Format::TR4);
    auto level = std::make_unique<Level>();
    auto renderer = std::make_unique<LevelRenderer>();
    runFormatCheck(*level, ByteString(levelPath.c_str()));
    while (!uploadTexturePages(*renderer, *level)) {
    }
    engine->camera.targetPosition = engine->camera.position = make(4096, -1024, 4096, 0);

    drawFrame(*engine, *level, *renderer);
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    std::printf("encode per 1280 x 720 frame on the worker:\n");
    for (VideoCodec codec : {VideoCodec::Mjpeg, VideoCodec::H264, VideoCodec::Raw}) {
        VideoWriter writer;
        if (!openVideoWriter(writer, folder + "/encode.avi", codec, kWidth, kHeight, 30, error)) {
            std::printf("  %-5s cannot open: %s\n", videoCodecName(codec), error.c_str());
            continue;
        }
        const int n = 60;
        auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            writeVideoFrame(writer, frame.data(), error);
        closeVideoWriter(writer, error);
        std::printf("  %-5s %.2f ms\n", videoCodecName(codec), ms(start, Clock::now()) / n);
    }

    // The main thread's side: read-back plus hand-off, timed inside the hook.
    captureSettings.codec = VideoCodec::Mjpeg;
    toggleVideoCapture(*engine, 60);
    double best = 1e9, sum = 0;
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        drawFrame(*engine, *level, *renderer);
        glFinish(); // the drawing's own time is not the capture's
        auto start = Clock::now();
        captureVideoFrame(*engine);
        const double t = ms(start, Clock::now());
        best = std::min(best, t), sum += t;
        swapEngine(*engine);
    }
    toggleVideoCapture(*engine, 60);
    std::printf(
        "main thread per captured frame (read-back + hand-off): best %.2f ms, mean %.2f ms; goal <= 2\n",
        best, sum / n);

    const double plain = loopRate(*engine, *level, *renderer, 120);
    toggleVideoCapture(*engine, 60);
    const double recording = loopRate(*engine, *level, *renderer, 120);
    toggleVideoCapture(*engine, 60);
    std::printf("frame loop: %.1f frames/s without recording, %.1f with a 60 fps MJPEG recording\n", plain,
                recording);

    std::filesystem::remove_all(folder);
    releaseLevelRenderer(*renderer);
    shutDownEngine(*engine);
    destroyPlatformWindow(window);
    platformQuit();
    return 0;
}
