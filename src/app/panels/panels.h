// The panels over the 3D view and their one owner: the Dear ImGui set-up they share (one context,
// the SDL2 and OpenGL2 back ends, the ini file in $XDG_CONFIG_HOME/vantolex/), the
// Post-processing panel, the animation inspector, the level explorer, the Keys window and the
// texture browser.
#pragma once

#include "app/panels/inspector_panel.h"
#include "app/panels/keys_panel.h"
#include "app/panels/level_explorer.h"
#include "app/panels/panel_pointer.h"
#include "app/panels/post_panel.h"
#include "app/panels/textures_panel.h"

#include <string>

struct Camera;
struct Level;
struct PlatformEvent;
struct PlatformWindow;
struct SimState;

// The shared set-up's own state.
struct PanelSetUp {
    bool ready = false;  // the context and both back ends are up
    std::string iniPath; // the settings file; empty: none
    // Whether any widget is under the pointer or held, as it was in the last frame.
    struct Look {
        bool hovered = false, active = false;
        bool operator==(const Look &) const = default;
    };
    Look lastLook;
    PointerQueue pointer;                              // the window's pointer events, one change per frame
    bool pointerOverPanel = false;                     // in the last frame
    long long builtFrames = 0, changedAtFrame = -1000; // frame counts of the redraw request
};

struct Panels {
    PanelSetUp setUp;
    PostPanel post;
    InspectorPanel inspector;
    LevelExplorer explorer;
    KeysPanel keys;
    TexturesPanel textures;
};

// After the window's GL context exists. False (and the panels stay off) when the back ends
// refuse; the viewer runs on without them. The panels must outlive the set-up.
bool initPanels(Panels &panels, PlatformWindow *window);
// While the GL context is still current.
void shutDownPanels(Panels &panels);

// Every window event goes through here first. True for a pointer event that belongs to a panel
// (the pointer is over one, or one of its sliders is being dragged): the view must not see it.
// Keys reach the panels only while one of their text fields has the keyboard.
bool panelsTakeEvent(Panels &panels, const PlatformEvent &event);
// The panels' frame: their input and widgets, over what they show and change. Runs before the
// passes, which read the sliders. `levelAlone`: a --snapshot pictures the level alone, whatever
// the ini file left open.
void buildPanels(Panels &panels, Level &level, SimState &sim, Camera &camera, bool levelAlone);
// Draws what buildPanels made over the window (not in a frame whose pixels are fenced off).
void drawPanels(const Panels &panels, bool drawing);
// True while a panel's picture changed in the last frames (a slider moved, a panel came or
// went), or a pointer event waits for its frame: such a frame must run and be drawn even without
// new input.
bool panelsNeedRedraw(const Panels &panels);
// A panel's text field has the keyboard: the shell's keys must not act on what is typed. A click
// in the view, or the pointer leaving the panels, takes the keyboard back.
bool panelsTakeKeys(const Panels &panels);
// The pointer is over a shown panel (client pixels).
bool pointerOverPanels(const Panels &panels, int x, int y);
