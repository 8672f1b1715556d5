// The animation inspector: pick any of the level's animations with a slider and read what it
// holds, a line for each piece.
#pragma once

#include "sim/animation_readout.h"

#include <climits>
#include <string>

struct Level;
struct MainWindow;

struct InspectorPanel {
    bool visible = false;         // hidden (and so out of reach) until the key opens it
    int shownAnimation = 0;       // the slider's animation
    int lastAnimation = 0;        // the slider's top: the level's last animation, read again when asked
    bool followCharacter = true;  // the character's animation, until the user moves the slider
    int listedAnimation = INT_MIN; // the animation the list was built for (INT_MIN: build it again)
    int selectedLine = -1;        // the line clicked in the list
    AnimationInspectorList list;  // the caption and the lines
};
extern InspectorPanel gInspectorPanel;
constexpr int kInspectorLeft = 16, kInspectorTop = 40, kInspectorWidth = 201, kInspectorHeight = 593;

// The slider's top is read from the level again: on a double click in the view and when the
// panel opens (not at a load: until then the slider keeps the old level's range).
void readInspectorRange(Level &level);
// The key opens or closes the panel. Opening reads the slider's range again and lists the
// animation anew, following the character.
void toggleInspectorPanel(Level &level);
// The slider moved: the list is built for its position. The caller holds the tables.
void listInspectedAnimation(const Level &level);
// The whole list as text, the caption first, one line each (for the clipboard).
std::string inspectorText(const InspectorPanel &panel);

// The panel's frame inside the panels' frame. True when what it shows changed.
bool buildInspectorPanel(MainWindow &mainWindow);
// The pointer is over the shown panel (client pixels).
bool pointerOverInspector(int x, int y);
