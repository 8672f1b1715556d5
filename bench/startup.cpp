// Start-up and idle cost of the window: wall time from process start to the first swapped
// frame, and the CPU share of an idle window held at the 60 fps cap. The parent starts itself
// as a child (so the time includes exec, dynamic linking and static initialisation) and reads
// the child's figures from a pipe. Without a display it re-runs itself under xvfb-run.
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "bench_support.h"
#include "engine/gl.h"
#include "platform/platform.h"

#include <ftw.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
using bench::Clock;
using bench::cpuSeconds;

// The idle stretch starts once the picture has come to rest: the refusal of the missing level
// shows for 500 frames and then slides out (a few seconds more on a busy machine). It is timed
// by the clock, not by frames: an idle window runs hardly any.
constexpr double kWarmUpSeconds = 16;
constexpr double kIdleSeconds = 5;
// What a child run measures and reports to the parent, held by child() for the run.
struct ChildRun {
    int reportFd = -1;
    bool firstFrameOnly = false; // the cold-cache runs end at their first frame
    Clock::time_point start, afterInit, afterForm, firstFrame;
    bool idleStarted = false;
    double idleCpuStart = 0;
    long long idlePresentedStart = 0, idleFramesStart = 0;
    Clock::time_point idleWallStart;

    void report(const char *line, int n) const { (void)!write(reportFd, line, static_cast<size_t>(n)); }
    void afterFrame(MainWindow &mainWindow);
};

void ChildRun::afterFrame(MainWindow &mainWindow) {
    if (mainWindow.framesEnded == 1) {
        firstFrame = Clock::now();
        // First frame: tell the parent at once, its clock is the one that counts.
        report("F\n", 2);
        auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        char line[160];
        report(line, std::snprintf(line, sizeof line, "P %.1f %.1f %.1f\n", ms(start, afterInit),
                                   ms(afterInit, afterForm), ms(afterForm, Clock::now())));
        if (firstFrameOnly) onWindowClose(mainWindow);
        return;
    }
    const double sinceFirst = std::chrono::duration<double>(Clock::now() - firstFrame).count();
    if (!idleStarted && sinceFirst >= kWarmUpSeconds) {
        idleStarted = true;
        idleCpuStart = cpuSeconds();
        idlePresentedStart = mainWindow.framesPresented;
        idleFramesStart = mainWindow.framesEnded;
        idleWallStart = Clock::now();
    } else if (idleStarted && sinceFirst >= kWarmUpSeconds + kIdleSeconds) {
        double wall = std::chrono::duration<double>(Clock::now() - idleWallStart).count();
        double cpu = cpuSeconds() - idleCpuStart;
        char line[160];
        report(line, std::snprintf(line, sizeof line, "I %.4f %.4f %lld %lld\n", cpu, wall,
                                   mainWindow.framesPresented - idlePresentedStart,
                                   mainWindow.framesEnded - idleFramesStart));
        onWindowClose(mainWindow);
    }
}

int child(int fd, bool firstFrameOnly) {
    ChildRun run;
    run.reportFd = fd;
    run.firstFrameOnly = firstFrameOnly;
    run.start = Clock::now();
    std::string error;
    bool up = platformInit(error);
    run.afterInit = Clock::now();
    if (!up) {
        std::fprintf(stderr, "bench_startup: no display: %s\n", error.c_str());
        return 1;
    }
    gMainWindow = createMainWindow(gEngine, gLevel);
    run.afterForm = Clock::now();
    if (!gMainWindow) return 1;
    gMainWindow->afterFrame = [&run](MainWindow &mainWindow) { run.afterFrame(mainWindow); };
    // An idle window: the level does not exist, so nothing loads after the first frames.
    int result = runMainLoop(*gMainWindow, "bench-no-level.tr4");
    destroyMainWindow(gMainWindow);
    platformQuit();
    return result;
}

// The floor: a bare window of the same kind (SDL, the same GL attributes), cleared and swapped
// once, with none of the viewer's set-up.
int bareChild(int fd) {
    std::string error;
    if (!platformInit(error)) return 1;
    PlatformWindow *window = createPlatformWindow(1280, 720, "bench_startup");
    if (!window) return 1;
    showPlatformWindow(window);
    if (!createGlContext(window)) return 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    swapPlatformWindow(window);
    (void)!write(fd, "F\n", 2);
    destroyPlatformWindow(window);
    platformQuit();
    return 0;
}

struct Run {
    double firstFrameMs = -1;
    double sdlInitMs = 0, windowMs = 0, firstTickMs = 0; // phases seen by the child
    double idleCpu = -1, idleWall = -1;
    long long idleDrawn = 0;  // frames of the idle stretch that were drawn and swapped
    long long idleFrames = 0; // frames the idle stretch ran at all
};

enum class Kind { Viewer, ViewerCold, Bare };

// A cold start, as on a machine that never ran the program: a home and cache folder of its own,
// empty, and no Mesa shader cache.
std::string coldHome() {
    char folder[] = "/tmp/bench_startup_XXXXXX";
    if (!mkdtemp(folder)) std::exit(1);
    return folder;
}

void removeFolder(const std::string &folder) {
    nftw(
        folder.c_str(), [](const char *path, const struct stat *, int, FTW *) { return std::remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}

Run runOnce(const char *self, Kind kind) {
    // A start right after another child's exit was measured 10 ms slower in SDL's start-up
    // (whichever kind it was) while the server still tears the last client down: every run
    // starts from a settled server.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    Run run;
    const std::string home = kind == Kind::ViewerCold ? coldHome() : std::string();
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", fds[1]);
        if (!home.empty()) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        }
        const char *mode = kind == Kind::Bare ? "--bare" : kind == Kind::ViewerCold ? "--first" : "--child";
        execl(self, self, mode, fd, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    FILE *in = fdopen(fds[0], "r");
    char line[128];
    while (in && std::fgets(line, sizeof line, in)) {
        if (line[0] == 'F') {
            run.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        } else if (line[0] == 'P') {
            std::sscanf(line + 1, "%lf %lf %lf", &run.sdlInitMs, &run.windowMs, &run.firstTickMs);
        } else if (line[0] == 'I') {
            std::sscanf(line + 1, "%lf %lf %lld %lld", &run.idleCpu, &run.idleWall, &run.idleDrawn,
                        &run.idleFrames);
        }
    }
    if (in) std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!home.empty()) removeFolder(home);
    return run;
}
} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--first") == 0) return child(std::atoi(argv[2]), true);
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) return bareChild(std::atoi(argv[2]));
    const char *display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("VX_BENCH_NO_XVFB")) {
        setenv("VX_BENCH_NO_XVFB", "1", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        bench::rerunUnderXvfb(argv, "bench_startup", "1920x1200x24");
        return 1;
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';

    // The three kinds take turns, so that a change in the machine's load falls on all of them.
    const int runs = 5;
    std::vector<double> firstFrame, cpuShare, bare, cold;
    for (int i = 0; i < runs; ++i) {
        Run r = runOnce(self, Kind::Viewer);
        if (r.firstFrameMs < 0 || r.idleWall <= 0) {
            std::fprintf(stderr, "bench_startup: run %d gave no figures\n", i + 1);
            return 1;
        }
        firstFrame.push_back(r.firstFrameMs);
        cpuShare.push_back(100.0 * r.idleCpu / r.idleWall);
        std::printf(
            "run %d: first frame %.1f ms (SDL init %.1f, window %.1f, GL set-up and first frame %.1f), "
            "idle CPU %.2f %% of one core (%.2f s: %lld frames ran, %lld drawn)\n",
            i + 1, r.firstFrameMs, r.sdlInitMs, r.windowMs, r.firstTickMs, cpuShare.back(), r.idleWall,
            r.idleFrames, r.idleDrawn);
        Run b = runOnce(self, Kind::Bare);
        if (b.firstFrameMs < 0) {
            std::fprintf(stderr, "bench_startup: bare run %d gave no figures\n", i + 1);
            return 1;
        }
        bare.push_back(b.firstFrameMs);
        Run c = runOnce(self, Kind::ViewerCold);
        if (c.firstFrameMs < 0) {
            std::fprintf(stderr, "bench_startup: cold run %d gave no figures\n", i + 1);
            return 1;
        }
        cold.push_back(c.firstFrameMs);
        std::printf("  bare window %.1f ms; cold caches: first frame %.1f ms (SDL init %.1f, window %.1f, GL "
                    "set-up and first frame %.1f)\n",
                    b.firstFrameMs, c.firstFrameMs, c.sdlInitMs, c.windowMs, c.firstTickMs);
    }
    std::sort(bare.begin(), bare.end());
    std::sort(cold.begin(), cold.end());
    std::sort(firstFrame.begin(), firstFrame.end());
    std::sort(cpuShare.begin(), cpuShare.end());
    std::printf("startup: median time to first swapped frame %.1f ms (min %.1f, max %.1f)\n",
                firstFrame[runs / 2], firstFrame.front(), firstFrame.back());
    std::printf(
        "bare SDL window with a GL context, cleared and swapped: median %.1f ms (min %.1f, max %.1f); "
        "the viewer takes %.1f ms more\n",
        bare[runs / 2], bare.front(), bare.back(), firstFrame[runs / 2] - bare[runs / 2]);
    std::printf(
        "cold caches (a fresh home, no Mesa shader cache): median time to first swapped frame %.1f ms "
        "(min %.1f, max %.1f)\n",
        cold[runs / 2], cold.front(), cold.back());
    const double warmRatio = firstFrame[runs / 2] / bare[runs / 2],
                 coldRatio = cold[runs / 2] / bare[runs / 2];
    std::printf("first frame against the bare window: %.2f x warm, %.2f x cold (goal: at most 1.2 x: %s)\n",
                warmRatio, coldRatio, std::max(warmRatio, coldRatio) <= 1.2 ? "met" : "missed");
    std::printf("idle: median CPU use %.2f %% of one core (goal: under 1 %%: %s)\n", cpuShare[runs / 2],
                cpuShare[runs / 2] < 1.0 ? "met" : "missed");
    std::printf("startup goal: first frame within 120 ms: %s\n",
                firstFrame[runs / 2] <= 120.0 ? "met" : "missed");
    return 0;
}
