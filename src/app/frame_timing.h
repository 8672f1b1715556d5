// The engine's begin-frame and end-of-frame: profiler reset and history, the frame's time,
// capture hand-over, buffer swap and the frame pacing.
#pragma once

struct Engine;

// Profiler reset, frame start count, engine time, engine key snapshot and its keys (F2, F9-F11).
void engineBeginFrame(Engine &engine);
// Profiler history and overlay, video frame, swap, pacing to `framesPerSecond` (0: no pacing),
// frame time, snapshot copy.
void engineEndFrame(Engine &engine, int framesPerSecond);
// Draws the profiler overlay (sections, reference lines, history graphs).
void drawProfilerOverlay(Engine &engine);
