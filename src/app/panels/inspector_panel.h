// Animation browser window (ImGui): a slider over the level's animation indices and the lines
// fillAnimationInspector produces for the chosen index.
#pragma once

#include "app/panels/panel_frame.h"
#include "sim/animation_readout.h"

#include <climits>
#include <string>

struct Level;

struct InspectorPanel {
    bool visible = false;
    int shownAnimation = 0;        // slider value
    int lastAnimation = 0;         // slider upper bound
    bool followCharacter = true;   // slider tracks the character's currentAnimation
    int listedAnimation = INT_MIN; // index `list` holds; INT_MIN forces a rebuild
    int selectedLine = -1;         // highlighted row, -1 for none
    AnimationInspectorList list;
    float scrollX = 0, scrollY = 0; // the list's scroll as last drawn
    bool scrollToTop = false;       // a new list is shown from its start
    PanelRect rect;

    // Everything the window's pixels depend on.
    struct Look {
        bool visible = false, follow = false;
        int animation = 0, last = 0, listed = 0, selected = -1;
        float scrollX = 0, scrollY = 0;
        bool operator==(const Look &) const = default;
    };
    Look lastLook;
};
// The window's place, its narrowest width and the rows it leaves free below it (the status line);
// its controls and list sit kInspectorMargin inside.
constexpr int kInspectorLeft = 16, kInspectorTop = 40, kInspectorWidth = 201, kInspectorBottomRows = 112;
constexpr float kInspectorMargin = 8;

// Sets lastAnimation from the size of the animation table.
void readInspectorRange(InspectorPanel &panel, Level &level);
// Shows or hides the window; showing refreshes the bound, turns following on and forces a rebuild.
void toggleInspectorPanel(InspectorPanel &panel, Level &level);
// Rebuilds `list` for shownAnimation; the caller holds the tables.
void listInspectedAnimation(InspectorPanel &panel, const Level &level);
// Caption and lines joined with '\n', for the clipboard.
std::string inspectorText(const InspectorPanel &panel);

// Builds the window into the current ImGui frame; true when its state changed since the last call.
bool buildInspectorPanel(InspectorPanel &panel, Level &level);
