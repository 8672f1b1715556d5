// The profiler: named timing sections registered once per call site, scopes that accumulate
// time and calls per frame, a 350-frame history per section, and the global clock.
#pragma once

#include <cstdint>
#include <vector>

struct ProfileSection {
    uint8_t graph = 0;          // selected for plotting
    float time = 0;             // seconds in the current frame
    int32_t calls = 0;          // scopes closed in the current frame
    const char *name = nullptr; // null = free slot; the address identifies the section
    uint8_t depth = 0;          // nesting depth at the last close
    std::vector<float> history; // ring buffer of per-frame times
};

struct Profiler {
    std::vector<ProfileSection> sections;
    int32_t historyIndex = 0;
    int32_t historyLength = 350;
    int32_t depth = 0;

    Profiler(int32_t sectionCount = 32, int32_t history = 350);
};

// Seconds since the global clock started.
double clockNow();
void startGlobalClock();

// Index of the section named by this pointer, claiming a free one on first use; -1 when full.
int32_t registerSection(Profiler &profiler, const char *name);
// Clears every section's time and calls (the engine's begin-frame).
void profilerFrameStart(Profiler &profiler);
// Stores every section's time in its history and moves the write index on, wrapping.
void profilerFrameEnd(Profiler &profiler);

// Seconds of a frame that took `ticks` of a counter running at `frequency`; a frame measured as
// exactly 0 ticks counts as 1 second, so frames per second never divides by zero.
float frameTimeFromTicks(int64_t ticks, double frequency);

struct ProfileScope {
    uint8_t open = 1;
    float elapsed = 0;
    // Kept in double: a single-precision clock reading would round a short scope to zero (or to
    // whole milliseconds) once the program has run for a few hours.
    double startTime = 0;
    const int32_t *index = nullptr;
    uint8_t depth = 0;
    Profiler *profiler = nullptr;

    ProfileScope(Profiler &profiler, const int32_t &index);
    ~ProfileScope() { close(); }
    void close();
    ProfileScope(const ProfileScope &) = delete;
    ProfileScope &operator=(const ProfileScope &) = delete;
};

extern Profiler profiler; // the process's one instance: the sections of every call site

#define VX_PROFILE_CONCAT2(a, b) a##b
#define VX_PROFILE_CONCAT(a, b) VX_PROFILE_CONCAT2(a, b)
// Opens a scope of the section `name` until the end of the enclosing block.
#define VX_PROFILE_SCOPE(name)                                                                               \
    static const int32_t VX_PROFILE_CONCAT(vxSection, __LINE__) = registerSection(profiler, name);           \
    ProfileScope VX_PROFILE_CONCAT(vxScope, __LINE__)(profiler, VX_PROFILE_CONCAT(vxSection, __LINE__))
