// The panels over the 3D view: one Dear ImGui set-up shared by all of them (one context, the
// SDL2 and OpenGL2 back ends, the ini file in $XDG_CONFIG_HOME/vantolex/) and the SSAO panel.
#pragma once

#include "engine/post_process.h"

struct MainWindow;
struct PlatformEvent;

// The SSAO panel's three scroll bars (positions as integers, read every frame the pass runs).
struct SsaoPanel {
    int aodistPosition = -1000; // range -1000 .. 1000
    int aomulPosition = 10000;  // range -10000 .. 10000
    int farPosition = 10000;    // range -10000 .. 10000
};
extern SsaoPanel gSsaoPanel;
constexpr int kSsaoPanelLeft = 8, kSsaoPanelTop = 32, kSsaoPanelWidth = 273, kSsaoPanelHeight = 105;

AmbientOcclusionControls ssaoControls(const SsaoPanel &panel);

// After the window's GL context exists. False (and the panels stay off) when the back ends
// refuse; the viewer runs on without them.
bool initPanels(MainWindow &mainWindow);
// While the GL context is still current.
void shutDownPanels();

// Every window event goes through here first. True for a pointer event that belongs to a panel
// (the pointer is over one, or one of its sliders is being dragged): the view must not see it.
bool panelsTakeEvent(const MainWindow &mainWindow, const PlatformEvent &event);
// The panels' frame: their input and widgets. Runs before the passes, which read the sliders.
void buildPanels(MainWindow &mainWindow);
// Draws what buildPanels made over the window (not in a frame whose pixels are fenced off).
void drawPanels(bool drawing);
// True while a panel's picture changed in the last frames (a slider moved, a panel came or
// went): such a frame must be drawn even without new input.
bool panelsNeedRedraw();
// A panel's text field has the keyboard: the shell's keys must not act on what is typed.
bool panelsTakeKeys();
// The pointer is over a shown panel (client pixels).
bool pointerOverPanels(int x, int y);
