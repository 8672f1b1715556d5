// Files dropped on the real window: SDL drop events go through the window's dispatch into the
// queued level path; the last file of a drop wins and names the "Loading" line; a drop during
// a load waits for it; a drop on an idle window loads at once; a dropped file that is refused
// keeps the level shown, with the refusal on the status line. The whole main loop runs in a
// child process (it uses the program's global objects).
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/shell_settings.h"
#include "level/load_driver.h"
#include "level/load_job.h"
#include "levelgen/levelgen.h"
#include "platform/platform.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
struct Scenario {
    std::string folder, blocked, first, second, third, junk, missing;
    int phase = 0;
    long long phaseFrame = 0;
    const char *failure = nullptr;
};
Scenario g_scenario;

void drop(const std::string &path) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(path.c_str()); // SDL frees it, as for a real drop
    SDL_PushEvent(&event);
}

bool idleWithLevel() {
    return shell.levelPath.length() == 0 && !gLoadJob.busy.load() && !gLoadJob.done.load() &&
           gLevel.levelReady.load();
}

// The start-up load is held in its worker until the test lets it go.
std::atomic<bool> g_release{false};
void holdFirstLoad() {
    while (!g_release.load())
        usleep(1000);
}
void unblock() { g_release.store(true); }

void fail(MainWindow &mainWindow, const char *what) {
    g_scenario.failure = what;
    unblock(); // tear-down waits for the worker
    onWindowClose(mainWindow);
}

void next(int phase) {
    g_scenario.phase = phase;
    g_scenario.phaseFrame = gMainWindow->framesEnded;
}

// Runs at the end of every frame; the frame's message pumping and queued-load start follow it.
void afterFrame(MainWindow &mainWindow) {
    Scenario &s = g_scenario;
    long long inPhase = gMainWindow->framesEnded - s.phaseFrame;
    if (inPhase > 3000) return fail(mainWindow, "timed out");
    switch (s.phase) {
    case 0: // the start-up load is held in its worker
        if (!gLoadJob.busy.load()) return;
        drop(s.first);
        drop(s.second);
        drop(s.third);
        return next(1);
    case 1: // the drop has been handled, and waits while the load is busy
        if (std::string(shell.levelPath.view()) != s.third)
            return fail(mainWindow, "the last file of the drop is queued");
        if (shell.levelTitle != "third.phd")
            return fail(mainWindow, "levelTitle is the file name of the last file");
        if (!gLoadJob.busy.load()) return fail(mainWindow, "the start-up load is still running");
        if (inPhase < 5) return;
        unblock(); // the start-up load ends
        return next(2);
    case 2:
        if (!idleWithLevel()) return;
        if (gLevel.generation != 1)
            return fail(mainWindow, "the third file (first generation) is the level loaded");
        if (shell.loadingName != "third.phd")
            return fail(mainWindow, "the loading line names the dropped file");
        drop(s.second); // on an idle window
        return next(3);
    case 3:
        if (shell.levelPath.length() != 0)
            return fail(mainWindow, "a drop on an idle window starts in the same frame");
        if (inPhase < 2 || !idleWithLevel()) return;
        if (gLevel.generation != 2) return fail(mainWindow, "the dropped second-generation file is loaded");
        drop(s.junk); // not a level: refused, and the level stays
        return next(4);
    case 4:
        if (inPhase < 3) return;
        if (!idleWithLevel() || gLevel.generation != 2)
            return fail(mainWindow, "a refused drop keeps the level");
        if (shell.messageText != kUnknownFileType)
            return fail(mainWindow, "the refusal is on the status line");
        drop(s.missing);
        return next(5);
    case 5:
        if (inPhase < 3) return;
        if (!idleWithLevel() || gLevel.generation != 2)
            return fail(mainWindow, "a missing drop keeps the level");
        if (shell.messageText.rfind("Cannot open " + s.missing + ": ", 0) != 0)
            return fail(mainWindow, "a missing file says Cannot open PATH: REASON");
        onWindowClose(mainWindow);
        return next(6);
    default: return;
    }
}

[[noreturn]] void runDropScenario() {
    alarm(120); // a stuck load must not hang the suite
    Scenario &s = g_scenario;
    char pattern[] = "/tmp/vx-drop-XXXXXX";
    if (!mkdtemp(pattern)) std::_Exit(4);
    s.folder = pattern;
    s.blocked = s.folder + "/start.tr4";
    s.junk = s.folder + "/junk.tr4";
    s.missing = s.folder + "/gone away.tr4";
    s.first = s.folder + "/first.tr4";
    s.second = s.folder + "/second.tr2";
    s.third = s.folder + "/third.phd";
    std::FILE *junk = std::fopen(s.junk.c_str(), "wb");
    if (!junk || std::fputs("hello", junk) < 0 || std::fclose(junk) != 0) std::_Exit(5);
    bool written = levelgen::writeLevelFile(s.blocked, levelgen::tinyLevel(), levelgen::Format::TR4) &&
                   levelgen::writeLevelFile(s.first, levelgen::tinyLevel(), levelgen::Format::TR4) &&
                   levelgen::writeLevelFile(s.second, levelgen::tinyLevel(), levelgen::Format::TR2) &&
                   levelgen::writeLevelFile(s.third, levelgen::tinyLevel(), levelgen::Format::PHD);
    if (!written) std::_Exit(5);

    std::string error;
    if (!platformInit(error)) std::_Exit(6);
    gMainWindow = createMainWindow(gEngine, gLevel);
    if (!gMainWindow) std::_Exit(7);
    gMainWindow->afterFrame = afterFrame;
    loadWorkerHook = holdFirstLoad;
    int result = runMainLoop(*gMainWindow, s.blocked.c_str());
    if (s.failure) std::fprintf(stderr, "FAILED in phase %d: %s\n", s.phase, s.failure);
    std::fflush(stderr);
    std::_Exit(result == 0 && !s.failure && s.phase == 6 ? 0 : 3);
}

class FileDrop : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FileDrop, LastFileWinsWaitsForARunningLoadLoadsWhenIdleAndARefusalKeepsTheLevel) {
    EXPECT_EXIT(runDropScenario(), ::testing::ExitedWithCode(0), "");
}
} // namespace
