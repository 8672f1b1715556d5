// Frame start and end of the engine.
#include "app/frame_timing.h"

#include "app/profiler_overlay.h"
#include "engine/engine.h"
#include "engine/profiler.h"
#include "platform/platform.h"

#include <chrono>
#include <thread>

void engineBeginFrame(Engine &engine) {
    profilerFrameStart(profiler);
    engine.frameStartCount = static_cast<int64_t>(performanceCounter());
    engine.time = static_cast<float>(static_cast<double>(performanceCounter()) /
                                     static_cast<double>(performanceFrequency()));
}

void drawProfilerOverlay(Engine &engine) { drawProfiler(engine, profiler); }

void engineEndFrame(Engine &engine, int framesPerSecond) {
    profilerFrameEnd(profiler);
    if (engine.profilerOverlay) drawProfilerOverlay(engine);
    if (engineCaptureHooks.videoFrame) engineCaptureHooks.videoFrame(engine);
    const double frequency = static_cast<double>(performanceFrequency());
    if (engine.presentFrame) swapEngine(engine);
    auto elapsed = [&] {
        return static_cast<double>(static_cast<int64_t>(performanceCounter()) - engine.frameStartCount);
    };
    if (engine.frameLimiter && framesPerSecond > 0) {
        const double target = frequency / framesPerSecond;
        // Sleep through 90 % of the slot; the rest is left to the next frame's work.
        // One sleep for the rest of it: waking every millisecond costs an idle window more
        // than its frames do.
        for (double left = 0.9 * target - elapsed(); left > 0; left = 0.9 * target - elapsed())
            std::this_thread::sleep_for(std::chrono::duration<double>(left / frequency));
    }
    float frameTime = frameTimeFromTicks(static_cast<int64_t>(elapsed()), frequency);
    engine.frameTime = frameTime;
    engine.framesPerSecond = 1.0f / frameTime;
}
