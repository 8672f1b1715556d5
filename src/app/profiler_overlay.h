// The profiler overlay (F2): the section tree with calls and times, the reference lines of 60 to
// 3 frames per second, the history graphs of the selected sections and their markers.
#pragma once

#include "base/vec4.h"
#include "engine/profiler.h"

#include <cstdint>
#include <vector>

struct Engine;

// Vertical scale of the graphs, eased toward the target scale each drawn overlay.
extern float profilerGraphScale; // starts at 50

// One shown section (a name and at least one call this frame) and its label position in text
// space (x 0..1 from the left, y 0..1 from the top).
struct OverlayRow {
    int32_t section;
    float x, y;
};
std::vector<OverlayRow> overlayRows(const Profiler &profiler);
// The marker triangle in front of a row's label; z is 0.
void overlayMarker(const OverlayRow &row, Vec4 corners[3]);
// 50, halved for each of 1/60, 1/30, 1/15, 1/7 and 1/3 seconds that `peak` exceeds.
float overlayTargetScale(float peak);
// Largest history value of the shown sections (0 when none is larger).
float overlayPeak(const Profiler &profiler);

// Draws the overlay over the current frame with the engine's default font.
void drawProfiler(Engine &engine, Profiler &profiler);
// Flips the graph flag of the first shown section whose marker contains (px, py) (fractions of
// the window); returns that section or -1. Does not look at the overlay flag.
int32_t profilerHitTest(Profiler &profiler, float px, float py);
// A left click at window fractions (px, py): the hit test on the global profiler, only while
// the engine's overlay is on.
int32_t profilerOverlayClick(const Engine &engine, float px, float py);
