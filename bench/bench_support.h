// What every benchmark needs: a display (each re-runs itself under xvfb-run when it has none),
// the wall clock and the CPU time of the whole process.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {
using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

inline double milliseconds(Clock::time_point a, Clock::time_point b) { return 1000 * seconds(a, b); }

// User and system time of the process: llvmpipe's threads are ours, so their time counts (and
// may exceed the wall time).
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline bool haveDisplay() {
    const char *display = std::getenv("DISPLAY");
    return display && *display;
}

// Runs this program again under xvfb-run with a screen of `screen` (e.g. "1280x1024x24"); returns
// only if that cannot be done, with the reason on stderr.
inline void rerunUnderXvfb(char **argv, const char *name, const char *screen = "1280x1024x24") {
    char server[64];
    std::snprintf(server, sizeof server, "-screen 0 %s -nolisten tcp", screen);
    execlp("xvfb-run", "xvfb-run", "-a", "-s", server, argv[0], static_cast<char *>(nullptr));
    std::fprintf(stderr, "%s: no display and no xvfb-run\n", name);
}
} // namespace bench
