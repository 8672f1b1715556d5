// The first tick of the frame timer: engine set-up, the frame loop with its 31 steps, and tear-down.
#pragma once

struct MainWindow;

// The render resolutions of the period and comma keys.
struct RenderResolution {
    float width, height;
};
extern const RenderResolution kRenderResolutions[8];
// The next index of the list for a step of +1 or -1, wrapping at both ends.
int stepResolutionIndex(int index, int step);

// Runs the whole program life on `form`: returns 0 after a normal close, 1 when the GL set-up
// failed (the message box has been shown). `startLevel` (may be null) replaces the default.
int runMainLoop(MainWindow &mainWindow, const char *startLevel);

// A point (client pixels) on the hint of the empty view: a click there opens the file browser.
bool startHintContains(const MainWindow &mainWindow, int x, int y);
