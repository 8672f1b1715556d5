// A small ImGui window for browsing the level's animation table: a slider chooses the entry, and
// a scrolling list shows its fields, its transitions and its command words as text.
#pragma once

#include "sim/animation_readout.h"

#include <climits>
#include <string>

struct Level;
struct MainWindow;

struct InspectorPanel {
    bool visible = false;         // off until I is pressed; while off it takes no input
    int shownAnimation = 0;       // the entry the slider points at
    int lastAnimation = 0;        // the slider's upper end (see readInspectorRange)
    bool followCharacter = true;  // track what the character plays; dragging the slider stops it
    int listedAnimation = INT_MIN; // entry the text was made from; INT_MIN forces a rebuild
    int selectedLine = -1;        // highlighted row, -1 for none
    AnimationInspectorList list;  // heading and rows
};
extern InspectorPanel gInspectorPanel;
constexpr int kInspectorLeft = 16, kInspectorTop = 40, kInspectorWidth = 201, kInspectorHeight = 593;

// Sets the slider's upper end to the level's highest animation index. Called when the window
// opens and on a double click in the view; a load alone leaves the old bound in place.
void readInspectorRange(Level &level);
// I: shows or hides the window. Showing it refreshes the bound, turns tracking back on and
// throws away text made for an earlier level.
void toggleInspectorPanel(Level &level);
// Makes the text for the entry under the slider. The caller holds the level's tables.
void listInspectedAnimation(const Level &level);
// Heading and rows joined with line feeds, as the Copy button puts them on the clipboard.
std::string inspectorText(const InspectorPanel &panel);

// Adds the window to this frame's ImGui frame; true when anything it shows differs from the
// last frame (the redraw gate's question).
bool buildInspectorPanel(MainWindow &mainWindow);
// Hit test in client pixels against where the window was last drawn.
bool pointerOverInspector(int x, int y);
