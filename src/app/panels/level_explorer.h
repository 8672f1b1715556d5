// The level explorer: a Dear ImGui window "Level" with the rooms, items, statics and floor data
// of the loaded level as searchable, sortable tables; a click flies the free camera to the thing
// and selects it; the flip-map switch; the walking character's position read-out.
#pragma once

#include "app/panels/explorer_rows.h"
#include "app/panels/panel_frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Camera;
struct Level;
struct SimState;

// The tabs, in their order on the tab bar.
enum ExplorerTab { kRoomsTab, kItemsTab, kStaticsTab, kFloorDataTab, kExplorerTabCount };

struct ExplorerTabState {
    ExplorerTable table;
    char search[128] = {};
    int32_t scrollTo = -1; // shown position to bring into view in the next frame
    int32_t clicked = -1;  // the row clicked last (rooms and sectors have no edit selection)
    float scrollY = 0;
};

// Enough to see that the level's tables were emptied and filled again, or grew.
struct ExplorerLevelKey {
    const void *rooms = nullptr, *roomsTRC = nullptr, *items = nullptr, *floorData = nullptr;
    int32_t roomCount = -1, roomTRCCount = -1, itemCount = -1, floorDataCount = -1;
    uint32_t version = 0;
    int32_t generation = 0;
    bool operator==(const ExplorerLevelKey &) const = default;
};

// What an item row shows that the walk, the animation or a drag can change.
struct ExplorerItemLook {
    Vec4 position;
    float angle = 0;
    int32_t animation = 0;
    int16_t room = 0;
    bool operator==(const ExplorerItemLook &o) const {
        return position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
               angle == o.angle && animation == o.animation && room == o.room;
    }
};

// What the window showed in a frame.
struct ExplorerLook {
    bool open = false, ready = false, flipped = false;
    int tab = 0;
    uint32_t hovered = 0, active = 0; // Dear ImGui's ids of the widget under the pointer and held
    size_t search = 0, footer = 0;
    size_t shown[kExplorerTabCount] = {};
    float scroll[kExplorerTabCount] = {};
    int32_t selectedItem = -1, selectedStatic = -1;
    bool operator==(const ExplorerLook &) const = default;
};

struct LevelExplorer {
    bool open = false;   // kept in the ini file
    int tab = kRoomsTab; // the tab shown, kept in the ini file
    int restoreTab = -1; // a tab to select in the next frame (from the ini file, or a pick)
    ExplorerTabState tabs[kExplorerTabCount];
    // What the rows were built from: they follow the level without being rebuilt every frame.
    ExplorerLevelKey key;
    std::vector<ExplorerItemLook> itemLooks;
    size_t staticsHash = 0;
    // The edit selection last brought into view.
    int32_t seenItem = -1, seenStatic = -1, seenStaticRoom = -1;
    // A go-to made while walking: the follow camera still aims at the character until the blend
    // has run down, so the goal is held against it until then.
    bool goalHeld = false;
    CameraGoal goal;
    int32_t showTextureRect = -1; // the search asked to show this object texture in the Textures window
    PanelRect rect;
    ExplorerLook lastLook;
};

// The key opens or closes the window.
void toggleLevelExplorer(LevelExplorer &explorer);

// Before the first Dear ImGui frame: the window's open state and tab live in the ini file. The
// explorer must outlive the Dear ImGui context.
void registerLevelExplorerSettings(LevelExplorer &explorer);

// The window's frame inside the panels' frame. True when what it shows changed.
bool buildLevelExplorer(LevelExplorer &explorer, Level &level, SimState &sim, Camera &camera);

// A go-to: the free camera (walking stops, as Tab does) eases to look at the row's thing, which
// the edit mode's selection takes when it is an item or a static mesh. The caller holds the tables.
void goToRow(LevelExplorer &explorer, Level &level, SimState &sim, Camera &camera, const ExplorerRow &row);
