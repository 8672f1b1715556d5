// Profiler sections, scopes and the global clock.
#include "engine/profiler.h"

#include "platform/platform.h"

namespace {
// Turns performance-counter ticks into seconds and adds up the time of scopes by section. A scope
// reads the clock when it is built and again in close, which adds the difference to its section;
// profilerFrameEnd copies the totals into the history, so it must run before profilerFrameStart
// clears them.
uint64_t g_clockStart = 0;
double g_secondsPerTick = 0;
} // namespace

void startGlobalClock() {
    // The frequency goes through single precision before the division, as it always has.
    float frequency = static_cast<float>(performanceFrequency());
    g_clockStart = performanceCounter();
    g_secondsPerTick = 1.0 / frequency;
}

double clockNow() {
    // Zero doubles as "not started", so the first reading starts the clock.
    if (g_secondsPerTick == 0) startGlobalClock();
    return static_cast<double>(performanceCounter() - g_clockStart) * g_secondsPerTick;
}

Profiler profiler(32, 350);

Profiler::Profiler(int32_t sectionCount, int32_t history) : historyLength(history) {
    sections.resize(static_cast<size_t>(sectionCount));
    for (ProfileSection &s : sections)
        s.history.assign(static_cast<size_t>(history), 0.0f);
}

int32_t registerSection(Profiler &p, const char *name) {
    // Compares addresses, not text: equal names stored at different addresses get separate
    // sections.
    for (size_t i = 0; i < p.sections.size(); ++i)
        if (p.sections[i].name == name) return static_cast<int32_t>(i);
    for (size_t i = 0; i < p.sections.size(); ++i) {
        if (p.sections[i].name == nullptr) {
            p.sections[i].name = name;
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void profilerFrameStart(Profiler &p) {
    for (ProfileSection &s : p.sections)
        s.time = 0, s.calls = 0;
}

void profilerFrameEnd(Profiler &p) {
    if (p.historyLength <= 0) return;
    for (ProfileSection &s : p.sections)
        if (static_cast<size_t>(p.historyIndex) < s.history.size()) s.history[p.historyIndex] = s.time;
    p.historyIndex = (p.historyIndex + 1) % p.historyLength;
}

ProfileScope::ProfileScope(Profiler &owner, const int32_t &sectionIndex)
    : index(&sectionIndex), profiler(&owner) {
    // Stored before the increment, so an outermost scope has depth 0.
    depth = static_cast<uint8_t>(owner.depth);
    owner.depth++;
    startTime = clockNow();
}

void ProfileScope::close() {
    // An explicit close followed by the destructor counts once.
    if (!open) return;
    open = 0;
    profiler->depth--;
    elapsed = static_cast<float>(clockNow() - startTime);
    // Read through the pointer only now, so the index variable must outlive the scope. With -1 the
    // time stays in elapsed alone.
    int32_t i = *index;
    if (i != -1 && i >= 0 && static_cast<size_t>(i) < profiler->sections.size()) {
        ProfileSection &s = profiler->sections[i];
        s.depth = depth;
        s.time += elapsed;
        s.calls += 1;
    }
}

float frameTimeFromTicks(int64_t ticks, double frequency) {
    float seconds = frequency > 0 ? static_cast<float>(static_cast<double>(ticks) / frequency) : 0.0f;
    return seconds == 0 ? 1.0f : seconds;
}
