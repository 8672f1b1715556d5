// The profiler: named timing sections registered once per call site, scopes that accumulate
// time and calls per frame, a 350-frame history per section, and the global clock.
#pragma once

#include <cstdint>
#include <vector>

struct ProfileSection {
    uint8_t graph = 0;             // selected for plotting
    float time = 0;                // seconds in the current frame
    int32_t calls = 0;             // scopes closed in the current frame
    const char *name = nullptr;    // null = free slot; the address identifies the section
    uint8_t depth = 0;             // nesting depth at the last close
    std::vector<float> history;    // ring buffer of per-frame times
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
void profilerFrameStart(Profiler &profiler);
void profilerFrameEnd(Profiler &profiler);

struct ProfileScope {
    uint8_t open = 1;
    float elapsed = 0;
    float startTime = 0;
    const int32_t *index = nullptr;
    uint8_t depth = 0;
    Profiler *profiler = nullptr;

    ProfileScope(Profiler &profiler, const int32_t &index);
    ~ProfileScope() { close(); }
    void close();
    ProfileScope(const ProfileScope &) = delete;
    ProfileScope &operator=(const ProfileScope &) = delete;
};

extern Profiler profiler;  // the one instance (built with the other globals)

#define VX_PROFILE_CONCAT2(a, b) a##b
#define VX_PROFILE_CONCAT(a, b) VX_PROFILE_CONCAT2(a, b)
// Opens a scope of the section `name` until the end of the enclosing block.
#define VX_PROFILE_SCOPE(name)                                                                    \
    static const int32_t VX_PROFILE_CONCAT(vxSection, __LINE__) = registerSection(profiler, name); \
    ProfileScope VX_PROFILE_CONCAT(vxScope, __LINE__)(profiler, VX_PROFILE_CONCAT(vxSection, __LINE__))
