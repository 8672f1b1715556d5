// Animation browser window (ImGui): a slider over the level's animation indices and the lines
// fillAnimationInspector produces for the chosen index.
#pragma once

#include "sim/animation_readout.h"

#include <climits>
#include <string>

struct Level;
struct MainWindow;

struct InspectorPanel {
    bool visible = false;
    int shownAnimation = 0;        // slider value
    int lastAnimation = 0;         // slider upper bound
    bool followCharacter = true;   // slider tracks the character's currentAnimation
    int listedAnimation = INT_MIN; // index `list` holds; INT_MIN forces a rebuild
    int selectedLine = -1;         // highlighted row, -1 for none
    AnimationInspectorList list;
};
extern InspectorPanel gInspectorPanel;
constexpr int kInspectorLeft = 16, kInspectorTop = 40, kInspectorWidth = 201, kInspectorHeight = 593;

// Sets lastAnimation from the size of the animation table.
void readInspectorRange(Level &level);
// Shows or hides the window; showing refreshes the bound, turns following on and forces a rebuild.
void toggleInspectorPanel(Level &level);
// Rebuilds `list` for shownAnimation; the caller holds the tables.
void listInspectedAnimation(const Level &level);
// Caption and lines joined with '\n', for the clipboard.
std::string inspectorText(const InspectorPanel &panel);

// Builds the window into the current ImGui frame; true when its state changed since the last call.
bool buildInspectorPanel(MainWindow &mainWindow);
// Whether client pixel (x, y) lies on the window as last built.
bool pointerOverInspector(int x, int y);
