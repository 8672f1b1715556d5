// The animation browser: an ImGui window whose slider picks an index into level.animations and
// whose list shows the text fillAnimationInspector makes for that index.
#pragma once

#include "sim/animation_readout.h"

#include <climits>
#include <string>

struct Level;
struct MainWindow;

struct InspectorPanel {
    bool visible = false;         // toggled by the I key; hidden windows are not built
    int shownAnimation = 0;       // slider value
    int lastAnimation = 0;        // slider maximum, cached by readInspectorRange
    bool followCharacter = true;  // copy the character's currentAnimation into the slider each frame
    int listedAnimation = INT_MIN; // index `list` was made for; INT_MIN means stale
    int selectedLine = -1;        // highlighted row, -1 for none
    AnimationInspectorList list;
};
extern InspectorPanel gInspectorPanel;
constexpr int kInspectorLeft = 16, kInspectorTop = 40, kInspectorWidth = 201, kInspectorHeight = 593;

// lastAnimation = animations.count() - 1, read under the tables guard. The only callers are
// toggleInspectorPanel and onViewDoubleClick; loading does not touch the cached maximum.
void readInspectorRange(Level &level);
// Flips `visible`. On showing: re-reads the maximum, re-enables followCharacter and marks the
// list stale, since it may have been made from another level.
void toggleInspectorPanel(Level &level);
// Rebuilds `list` for shownAnimation. The caller holds the level's tables.
void listInspectedAnimation(const Level &level);
// The clipboard form of `list`: caption, then each line, each ending in '\n'.
std::string inspectorText(const InspectorPanel &panel);

// Submits the window to the current ImGui frame. Returns true when its state differs from the
// previous call's, so the redraw gate knows a frame is needed.
bool buildInspectorPanel(MainWindow &mainWindow);
// Client-pixel hit test against the rectangle of the last build.
bool pointerOverInspector(int x, int y);
