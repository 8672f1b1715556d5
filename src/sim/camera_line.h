// The follow camera's line of sight: which room's open space holds a point, and how far a line
// gets through the level before a wall, a floor or a ceiling. Uses the sector heights, walls and
// portals the character collides with; any level, however broken, gives an answer.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Level;

constexpr int32_t kSolid = -1; // no room's open space holds the point

// The room whose open space holds the point, looked for from `room` through doors and the rooms
// below and above; kSolid in a wall, under a floor, over a ceiling or outside the grid.
int32_t openRoomAt(const Level &level, int32_t room, Vec4 point);
// As openRoomAt, and the point also keeps `margin` from every wall, floor and ceiling (probed
// along the three axes and towards the corners of a cube).
int32_t clearRoomAt(const Level &level, int32_t room, Vec4 point, float margin);

// The point moved away from any wall, floor or ceiling nearer than `margin` (in the directions
// clearRoomAt probes), as far as it stays open; an open point in `room` stays open.
Vec4 awayFromSurfaces(const Level &level, int32_t room, Vec4 point, float margin);

struct CameraLine {
    Vec4 end; // the farthest point before the first obstacle (`from` when the first step meets it)
    int32_t room = kSolid; // the room that holds `end`
    bool blocked = false;  // something stood between `from` and `to`
};

// Walks from `from` (taken to be open, in `room`) towards `to`, keeping `margin` from every
// surface, and stops short of the first obstacle.
CameraLine cameraLine(const Level &level, int32_t room, Vec4 from, Vec4 to, float margin);
