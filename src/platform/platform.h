// The platform layer: the one place that talks to SDL. Window, GL context, entry points,
// events, keyboard snapshots, message boxes and the performance counter.
#pragma once

#include <cstdint>
#include <string>

struct PlatformWindow; // an SDL window and its GL context

// Video subsystem. Fails (with SDL's reason in `error`) when there is no display.
bool platformInit(std::string &error);
void platformQuit();
bool platformHasDisplay();

// A borderless, resizable window of the given client size, centred on the screen, with a GL 2.1
// compatibility visual (double buffer, RGB 8-8-8, depth >= 16, stencil 1).
PlatformWindow *createPlatformWindow(int width, int height, const char *title);
void destroyPlatformWindow(PlatformWindow *window);
void showPlatformWindow(PlatformWindow *window);
// The title the desktop shows for the window (task bar, window list).
void setPlatformWindowTitle(PlatformWindow *window, const char *title);

// GL context on the window; made current on this thread.
bool createGlContext(PlatformWindow *window);
void releaseGlContext(PlatformWindow *window);
void swapPlatformWindow(PlatformWindow *window);
bool setSwapInterval(int interval);

// Entry point lookup. The environment variable VX_HIDE_GL_ENTRY=name makes exactly that name
// look missing, so the "no usable GL" path can be exercised on a machine that has everything.
void *glEntryPoint(const char *name);

// The SDL window and GL context behind a window, for a toolkit with its own SDL back end (the
// panels); opaque here so that only this layer includes SDL.
void *nativeWindow(PlatformWindow *window);
void *nativeGlContext(PlatformWindow *window);

void windowPosition(PlatformWindow *window, int &x, int &y);
void setWindowPosition(PlatformWindow *window, int x, int y);
void windowClientSize(PlatformWindow *window, int &width, int &height);
void setWindowClientSize(PlatformWindow *window, int width, int height);
// The screen the window is on (or the first): all of it, or what the desktop leaves to windows
// (without panels and docks), in desktop pixels.
void screenArea(PlatformWindow *window, bool usable, int &x, int &y, int &width, int &height);
// True when the rectangle shows at least `margin` pixels each way (all of a smaller side) on one
// of the screens.
bool rectangleOnScreen(int x, int y, int width, int height, int margin);
// The smallest client size the window can be given, by the user or by the program.
void setWindowMinimumSize(PlatformWindow *window, int width, int height);
// The pointer's look: 0 the arrow; else the resize arrows for the edges it would drag (bits:
// 1 left, 2 right, 4 top, 8 bottom).
void setPointerShape(PlatformWindow *window, int edges);
void capturePointer(bool on);

uint64_t performanceCounter();
uint64_t performanceFrequency();

// Fills two 256-byte tables indexed by Windows virtual-key codes, 0x80 for a key that is down
// and 0 otherwise, as GetKeyboardState reports it (the toggle bit is not kept): `now` the keys
// down at this moment, `latched` also every key that went down or up since the last call. Keys
// are polled once per frame, so a press that was already released again (a quick tap, or a
// synthetic key from xdotool) still shows in the next snapshot; so does a key released since the
// last one (Alt let go just before Enter still makes Alt+Enter).
void readKeyboard(uint8_t latched[256], uint8_t now[256]);

// Message box: the text always goes to stderr as well, so a run without a visible screen (or
// under test) still tells why it stopped. A hook replaces the box (tests).
using MessageBoxHook = void (*)(const char *title, const char *text);
void showMessageBox(const char *title, const char *text);
void setMessageBoxHook(MessageBoxHook hook);

struct PlatformEvent {
    // Window: any other change of the window (exposed, moved, shown, focus); Other: the rest.
    enum Kind {
        None,
        Close,
        MouseDown,
        MouseUp,
        MouseMove,
        Wheel,
        KeyDown,
        KeyUp,
        Resized,
        DropFile,
        Window,
        Other
    };
    Kind kind = None;
    int x = 0, y = 0;             // pointer in client pixels
    int button = 0;               // 1 left, 2 middle, 3 right
    int clicks = 0;               // 2 for the second press of a double click
    int buttons = 0;              // held buttons: bit 0 left, bit 1 middle, bit 2 right
    int wheel = 0;                // wheel notches, positive away from the user
    int key = 0;                  // virtual-key code of a key press
    std::string path;             // dropped file
    const void *native = nullptr; // the SDL_Event it came from, valid until the next poll
};
// Next pending event of the window; false when the queue is empty.
bool pollPlatformEvent(PlatformEvent &event);
// Blocks until an event is pending (it stays queued) or `milliseconds` have passed.
void waitForPlatformEvent(int milliseconds);
