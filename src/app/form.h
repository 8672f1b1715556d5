// The main window TForm1: a borderless window with our own title bar (Panel1) on its top 25
// pixels, dragging, the close label, resizing, full screen and the event dispatch.
#pragma once

#include <cstdint>

struct PlatformWindow;
struct TitleBar;
struct Engine;
struct Level;

struct TForm1 {
    PlatformWindow *window = nullptr;
    int panel1Height = 25;
    bool panel1Visible = true;
    bool panel2Visible = false;           // the ambient-occlusion controls
    int dragOriginX = 0, dragOriginY = 0; // negated pointer position at the title-bar press
    bool dragging = false;
    int rememberedLeft = 0, rememberedTop = 0;
    int timer1Tag = 0;        // the frame loop runs while this is not 0
    int heldButtons = 0;      // mouse buttons held, as the event stream tells them (bit 0 left, 2 right)
    bool viewCapture = false; // a press in the 3D view: the form gets the pointer until all are up
    TitleBar *titleBar = nullptr;
    Engine *engine = nullptr; // the engine whose viewport follows the window
    Level *level = nullptr;
    uint64_t eventsHandled = 0; // input and window events so far (a frame after one is drawn)
};

extern TForm1 *Form1;

// Creates the window (hidden until the first tick sizes it) and the title bar. Null when the
// window cannot be made.
TForm1 *createForm(Engine &engine, Level &level);
void destroyForm(TForm1 *form);
void FormCreate(TForm1 &form);
void FormResize(TForm1 &form);
void FormClose(TForm1 &form);
void FormDblClick(TForm1 &form);
void toggleFullScreen(TForm1 &form);
void setClientSize(TForm1 &form, int width, int height);
void clientSize(TForm1 &form, int &width, int &height);

// Handles every pending window event (frame step 30).
void processMessages(TForm1 &form);
// Draws Panel1 with its labels over the top of the window (a no-op while it is hidden).
void drawTitleBar(TForm1 &form);
void releaseTitleBar(TForm1 &form);

// Close label rectangle in client pixels; exposed for tests.
void closeLabelRect(TForm1 &form, int &left, int &top, int &width, int &height);
