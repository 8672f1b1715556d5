// The main window: a borderless window with our own title bar on its top 25 pixels, dragging,
// the close and maximise labels, resizing by the edges, maximising, full screen, the place it
// remembers and the event dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/panels/panels.h"
#include "app/title_strip.h"
#include "app/window_place.h"
#include "render/level_renderer.h"
#include "sim/sim_state.h"

struct PlatformWindow;
struct TitleBar;
struct Engine;
struct Level;

struct MainWindow {
    PlatformWindow *window = nullptr;
    int titleBarHeight = 25;
    bool titleBarVisible = true;
    int dragOriginX = 0, dragOriginY = 0; // negated pointer position at the title-bar press
    bool dragging = false;
    bool maximised = false, fullScreen = false;
    WindowPlace normalPlace; // where the window goes back to from maximised or full screen
    // A resize by the window's edges: the edges held (1 left, 2 right, 4 top, 8 bottom), the
    // pointer on the desktop and the window's place and size at the press.
    int resizeEdges = 0;
    int resizeStartX = 0, resizeStartY = 0;
    WindowPlace resizeStart;
    int frameLoopRunning = 0; // the frame loop runs while this is not 0
    int heldButtons = 0;      // mouse buttons held, as the event stream tells them (bit 0 left, 2 right)
    bool viewCapture = false; // a press in the 3D view: the window gets the pointer until all are up
    TitleBar *titleBar = nullptr;
    TitleStrip titleStrip;    // the bar as it is drawn
    Engine *engine = nullptr; // the engine whose viewport follows the window
    Level *level = nullptr;
    SimState sim;               // the world beside the level: walk or edit mode, the edit session
    LevelRenderer renderer;     // what the renderer keeps for the level: atlas, buffers, culling
    Panels panels;              // the Dear ImGui panels over the view
    uint64_t eventsHandled = 0; // input and window events so far (a frame after one is drawn)
    // The frame loop's count of frames run, and of those drawn and swapped (a frame that would
    // show the picture already on screen is not); tests and the start-up benchmark read them.
    long long framesEnded = 0, framesPresented = 0;
    std::function<void(MainWindow &)> afterFrame; // called after every frame when set
    int exitCode = 0;                             // what the loop returns: a snapshot's result
    // Where the empty view's hint was drawn (client pixels): a click there opens the file browser.
    int hintLeft = 0, hintTop = 0, hintRight = 0, hintBottom = 0;
    bool hintPressed = false; // the left button went down on the hint
    int hintPressX = 0, hintPressY = 0;
    bool unsavedMarkShown = false; // the title shows a `*` after the level's name: edits not saved
};

extern MainWindow *gMainWindow;

// Creates the window (hidden until the first tick sizes it) and the title bar. Null when the
// window cannot be made.
MainWindow *createMainWindow(Engine &engine, Level &level);
void destroyMainWindow(MainWindow *mainWindow);
void onWindowCreate(MainWindow &mainWindow);
void onWindowResize(MainWindow &mainWindow);
void onWindowClose(MainWindow &mainWindow);
// Escape, the window manager's close and the title bar's "X": closes unless unsaved edits are
// asked about first (on the status line; asked again, it closes).
void requestClose(MainWindow &mainWindow);
void onViewDoubleClick(MainWindow &mainWindow);
void toggleFullScreen(MainWindow &mainWindow);
// Fills the screen's usable area (title bar kept), or goes back to the place it had.
void toggleMaximised(MainWindow &mainWindow);
// Where the window is now (its normal place while maximised or full screen) and its state.
WindowPlace currentWindowPlace(MainWindow &mainWindow);
// Moves and sizes the window to a remembered place (kept on a screen), then maximises it or
// fills the screen as it was.
void applyWindowPlace(MainWindow &mainWindow, const WindowPlace &place);
void setClientSize(MainWindow &mainWindow, int width, int height);
void clientSize(MainWindow &mainWindow, int &width, int &height);

// Handles every pending window event (frame step 30).
void pumpEvents(MainWindow &mainWindow);
// Draws the title bar with its labels over the top of the window (a no-op while it is hidden).
void drawTitleBar(MainWindow &mainWindow);
void releaseTitleBar(MainWindow &mainWindow);
// Names the open level in the title bar and in the window's title.
void showLevelName(MainWindow &mainWindow, const std::string &levelName);

// Close label rectangle in client pixels; exposed for tests.
void closeLabelRect(MainWindow &mainWindow, int &left, int &top, int &width, int &height);
// The maximise box left of the close label, in client pixels.
void maximiseBoxRect(MainWindow &mainWindow, int &left, int &top, int &width, int &height);
// The edges a press at (x, y) would drag to resize the window (bits as resizeEdges); 0 inside,
// and always 0 while maximised or full screen.
int resizeEdgesAt(MainWindow &mainWindow, int x, int y);
