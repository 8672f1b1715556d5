// An idle window sleeps. When a frame drew nothing and nothing moves on its own, the loop waits
// for the next event, or for the moment a frame-counted timer runs out, instead of running empty
// frames at the capped rate; on waking, the frame-counted timers advance by the frames that
// would have run meanwhile, so everything shows at the moment it did before.
#pragma once

#include <cstdint>

struct RedrawGate;
struct ShellSettings;

// Frames until the next frame-counted timer changes the picture (the status message's), or -1
// when none runs.
int32_t framesUntilDue(const ShellSettings &settings);

// How long to wait, in milliseconds, for `dueFrames` frames (-1: none due) at `framesPerSecond`,
// never longer than `capMs`.
int idleWaitMs(int32_t dueFrames, int framesPerSecond, int capMs);

// Whole frames of `framesPerSecond` in `seconds`.
int32_t framesIn(double seconds, int framesPerSecond);

// Advances the frame-counted timers by `frames` frames that did not run.
void catchUpTimers(ShellSettings &settings, int32_t frames);

// After a frame: sleeps while the frame the gate decided on was undrawn and still (never while
// the redraw audit, which looks at every frame, is on).
void sleepWhileIdle(const RedrawGate &gate, int framesPerSecond);
