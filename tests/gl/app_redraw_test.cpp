// The real loop on a loaded level stops drawing once its picture is at rest, keeps running its
// frames at the capped rate, and draws again when the window is exposed. Throughout, the audit
// draws every frame anyway and demands that each frame the gate skipped looks exactly like the
// picture on screen: through a second load while frames are drawn, animated textures, walk and
// free-camera mode and the eased values between them. Runs in a child process (the loop uses
// the program's global objects).
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/redraw.h"
#include "app/shell_settings.h"
#include "levelgen/levelgen.h"
#include "platform/platform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct Scenario {
    std::string demoPath;
    int phase = 0;
    long long phaseFrame = 0, phasePresented = 0;
    const char *failure = nullptr;
};
Scenario g_scenario;

void next(int phase) {
    g_scenario.phase = phase;
    g_scenario.phaseFrame = gMainWindow->framesEnded;
    g_scenario.phasePresented = gMainWindow->framesPresented;
}

void fail(MainWindow &mainWindow, const char *what) {
    g_scenario.failure = what;
    onWindowClose(mainWindow);
}

// Brings every eased value to its target at once, as many frames of waiting would.
void settle() {
    Camera &c = gEngine.camera;
    c.position = c.targetPosition;
    c.pitch = c.targetPitch;
    c.yaw = c.targetYaw;
    shell.messageTimer.store(0);
    shell.messageX = shell.messageTargetX = -1.0f;
    shell.loadingTextX = shell.loadingTextTargetX.load();
    shell.helpFade = shell.helpFadeTarget;
    shell.letterbox = shell.letterboxTarget.load();
}

void expose() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&event);
}

bool loadedAndUploaded() {
    return shell.levelPath.length() == 0 && !gLoadJob.busy.load() && !gLoadJob.done.load() &&
           gLevel.levelReady.load();
}

void afterFrame(MainWindow &mainWindow) {
    Scenario &s = g_scenario;
    const long long inPhase = gMainWindow->framesEnded - s.phaseFrame;
    const long long presented = gMainWindow->framesPresented - s.phasePresented;
    if (inPhase > 3000) return fail(mainWindow, "timed out");
    switch (s.phase) {
    case 0: // the level is in and its pages are uploaded
        if (!loadedAndUploaded()) return;
        // Free camera: a character in walk mode always moves (its idle animation plays).
        gMainWindow->sim.walkMode = 0;
        gMainWindow->sim.walkBlend = 0;
        shell.view.hideShelves = 1; // the edit-mode thumbnails turn for as long as they are shown
        settle();
        return next(1);
    case 1: // the eased values have taken a frame or two to be seen; then two seconds of rest
        if (inPhase < 5) return;
        if (presented == 0) return fail(mainWindow, "the frames after settling are drawn");
        return next(2);
    case 2:
        if (inPhase < 2 * RedrawGate::kRefreshFrames) return;
        if (presented > 2) return fail(mainWindow, "a picture at rest is drawn about once a second");
        if (presented == 0) return fail(mainWindow, "a picture at rest is still refreshed");
        expose();
        return next(3);
    case 3: // the expose event is handled at the end of this frame; the next one draws
        if (inPhase < 2) return;
        if (presented == 0) return fail(mainWindow, "an exposed window is drawn again");
        // A load of another level while this one is drawn: the frames let go of its tables.
        queueLevel(s.demoPath.c_str());
        return next(4);
    case 4: // the demo level: animated water, items, walk mode
        if (inPhase < 2 || !loadedAndUploaded()) return;
        if (gLevel.generation != 4) return fail(mainWindow, "the second level is loaded");
        settle();
        return next(5);
    case 5:
        if (inPhase < 3 * RedrawGate::kRefreshFrames) return;
        // Free camera: the letterbox and the help panel ease in.
        gMainWindow->sim.walkMode = 0;
        shell.letterboxTarget.store(0.8f);
        shell.helpFadeTarget = 0;
        return next(6);
    case 6:
        if (inPhase < 4 * RedrawGate::kRefreshFrames) return;
        onWindowClose(mainWindow);
        return next(7);
    default: return;
    }
}

[[noreturn]] void runRedrawScenario() {
    alarm(600);
    char path[] = "/tmp/vx-redraw-XXXXXX.tr4";
    int fd = mkstemps(path, 4);
    if (fd < 0) std::_Exit(4);
    close(fd);
    // The tiny level held still: its one item's animation keeps a single pose, so nothing in it
    // moves on its own and the picture can come to rest.
    levelgen::LevelDesc still = levelgen::tinyLevel();
    for (auto &animation : still.animations)
        animation.keyframes.resize(1);
    if (!levelgen::writeLevelFile(path, still, levelgen::Format::TR4)) std::_Exit(5);
    g_scenario.demoPath = std::string(path) + ".demo.tr4";
    if (!levelgen::writeLevelFile(g_scenario.demoPath, levelgen::demoLevel(), levelgen::Format::TR4))
        std::_Exit(5);
    redrawAudit.enabled = true;

    std::string error;
    if (!platformInit(error)) std::_Exit(6);
    gMainWindow = createMainWindow(gEngine, gLevel);
    if (!gMainWindow) std::_Exit(7);
    gMainWindow->afterFrame = afterFrame;
    int result = runMainLoop(*gMainWindow, path);
    unlink(path);
    unlink(g_scenario.demoPath.c_str());
    if (!g_scenario.failure && redrawAudit.missed != 0)
        g_scenario.failure = "a skipped frame differs from the picture on screen";
    if (!g_scenario.failure && redrawAudit.framesChecked != gMainWindow->framesEnded)
        g_scenario.failure = "the audit saw every frame";
    if (g_scenario.failure)
        std::fprintf(stderr, "FAILED in phase %d: %s\n", g_scenario.phase, g_scenario.failure);
    std::fflush(stderr);
    std::_Exit(result == 0 && !g_scenario.failure && g_scenario.phase == 7 ? 0 : 3);
}

TEST(Redraw, LoopRestsWhenThePictureDoesAndWakesOnExpose) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runRedrawScenario(), ::testing::ExitedWithCode(0), "");
}
} // namespace
