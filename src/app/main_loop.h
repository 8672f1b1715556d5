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

// Frames the loop has run so far, and how many of them were drawn and swapped (a frame that
// would show the picture already on screen is not). Tests and the start-up benchmark read them.
extern long long framesEnded;
extern long long framesPresented;
// Called at the end of every frame when set (the start-up benchmark watches the frames with it).
extern void (*afterFrameHook)(MainWindow &mainWindow);

// A point (client pixels) on the hint of the empty view: a click there opens the file browser.
bool startHintContains(int x, int y);
