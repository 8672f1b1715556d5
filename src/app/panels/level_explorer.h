// The level explorer: a Dear ImGui window "Level" with the rooms, items, statics and floor data
// of the loaded level as searchable, sortable tables; a click flies the free camera to the thing
// and selects it; the flip-map switch; the walking character's position read-out.
#pragma once

#include "app/panels/explorer_rows.h"

struct Camera;
struct Level;
struct MainWindow;
struct SimState;

// The key opens or closes the window.
void toggleLevelExplorer();
bool levelExplorerOpen();
// The tab shown: 0 rooms, 1 items, 2 statics, 3 floor data.
int levelExplorerTab();

// Before the first Dear ImGui frame: the window's open state and tab live in the ini file.
void registerLevelExplorerSettings();

// The window's frame inside the panels' frame. True when what it shows changed.
bool buildLevelExplorer(MainWindow &mainWindow);
// The pointer is over the shown window (client pixels).
bool pointerOverLevelExplorer(int x, int y);

// A go-to: the free camera (walking stops, as Tab does) eases to look at the row's thing, which
// the edit mode's selection takes when it is an item or a static mesh. The caller holds the tables.
void goToRow(Level &level, SimState &sim, Camera &camera, const ExplorerRow &row);
