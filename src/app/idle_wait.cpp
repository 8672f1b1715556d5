// Waiting for events instead of running empty frames.
#include "app/idle_wait.h"

#include "app/redraw.h"
#include "app/shell_settings.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace {
// A still window wakes at least this often: a change nothing reports (none is known) shows
// within half a second, and waking costs next to nothing.
constexpr int kLongestWaitMs = 500;
} // namespace

int32_t framesUntilDue(const ShellSettings &settings) {
    // The message slides out in the frame after its timer reaches 0.
    int32_t timer = settings.messageTimer.load();
    return timer > 0 ? timer : -1;
}

int idleWaitMs(int32_t dueFrames, int framesPerSecond, int capMs) {
    if (dueFrames < 0) return capMs;
    const double frameMs = 1000.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
    const double ms = std::floor(static_cast<double>(dueFrames) * frameMs);
    return static_cast<int>(std::clamp(ms, 0.0, static_cast<double>(capMs)));
}

int32_t framesIn(double seconds, int framesPerSecond) {
    if (seconds <= 0) return 0;
    const double frames = seconds * (framesPerSecond > 0 ? framesPerSecond : 60);
    return frames >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames);
}

void catchUpTimers(ShellSettings &settings, int32_t frames) {
    if (frames <= 0) return;
    int32_t timer = settings.messageTimer.load();
    if (timer > 0) settings.messageTimer.store(timer > frames ? timer - frames : 0);
}

void sleepWhileIdle(const RedrawGate &gate, int framesPerSecond) {
    if (redrawAudit.enabled || gate.drawing || gate.current.moving != nullptr) return;
    const int waitMs = idleWaitMs(framesUntilDue(shell), framesPerSecond, kLongestWaitMs);
    if (waitMs <= 0) return;
    const double frequency = static_cast<double>(performanceFrequency());
    const uint64_t start = performanceCounter();
    waitForPlatformEvent(waitMs);
    const double slept = static_cast<double>(performanceCounter() - start) / frequency;
    catchUpTimers(shell, framesIn(slept, framesPerSecond));
}
