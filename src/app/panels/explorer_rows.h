// The level explorer's rows, built from the loaded tables (the caller holds them): rooms, items,
// statics and the sectors that hold triggers; the floor-data lines of one sector; the camera
// goal of a go-to. Every index is checked: a reference that names nothing is shown raw, marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/panels/explorer_table.h"
#include "base/vec4.h"

struct Level;
struct Item;
struct Room;
struct RoomTRC;

// The name of an item type id, nullptr when unknown ("Type N" is shown then).
using TypeNameFunction = const char *(*)(int32_t id);

void buildRoomRows(const Level &level, ExplorerTable &table);
void buildItemRows(const Level &level, TypeNameFunction typeName, ExplorerTable &table);
// One item's row again (a moved or re-animated item), in place.
void buildItemRow(const Level &level, TypeNameFunction typeName, int32_t index, ExplorerRow &row);
void buildStaticRows(const Level &level, ExplorerTable &table);
void buildTriggerRows(const Level &level, ExplorerTable &table);

// The sector under a point of a room, for the floor-data tab and the walking read-out.
struct SectorSpot {
    int32_t room = -1;           // -1: no room holds the point
    bool roomValid = false;      // room names a room of the table
    int32_t x = 0, z = 0;        // sector column and row in the room (may lie off the grid)
    int32_t sector = -1;         // index in the room's sectors, -1 off the grid
    int32_t floorDataIndex = -1; // the sector's raw index, -1 without a sector
    bool floorDataValid = false; // the index lies inside floorData
};
SectorSpot sectorSpotAt(const Level &level, int32_t room, Vec4 position);
// Every line listFloorData gives for the spot's list (none for an invalid index).
std::vector<std::string> floorDataLines(const Level &level, const SectorSpot &spot);

// Where the free camera goes to look at a point from `reach` units away, 30 degrees down,
// keeping the current heading (the easing then never swings round).
struct CameraGoal {
    Vec4 position;
    float yaw = 0, pitch = 0;
};
CameraGoal goalLookingAt(Vec4 focus, float reach, float currentYaw);
CameraGoal itemGoal(const Item &item, float currentYaw);
CameraGoal roomGoal(const Room &room, float currentYaw);
CameraGoal roomGoalTRC(const RoomTRC &room, float currentYaw);
