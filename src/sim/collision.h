// Collision and floor heights: rooms and sectors under a point, floor and ceiling heights, the
// step rule, and the walking character's step. Every index from the level is checked.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Level;
struct Sector;

constexpr uint32_t noSector = 16777215; // no sector under the point (generations 1 to 4)
constexpr uint32_t noRoom = 16777215;   // no room holds the point
constexpr int8_t kWallMarker = -127;    // a floor or ceiling byte that cannot be entered
constexpr uint8_t kNoRoomBelow = 255;
constexpr uint8_t kNoRoomAbove = 255;
// The height of a point with no sector under it: no floor to land on, no ceiling to hit.
constexpr float kNoFloor = 1.0e9f;
constexpr float kNoCeiling = -1.0e9f;
// The highest step up the character takes (y grows downwards).
constexpr float kHighestStep = 512.0f;
constexpr float kFeelerReach = 128.0f;
constexpr float kGravity = 2.5f;

// The first room whose bounds hold the point strictly on all three axes, else noRoom.
uint32_t findRoomAt(const Level &level, Vec4 point);
// The room's x and z (0 for a room outside the table).
Vec4 roomOrigin(const Level &level, int32_t room);
uint32_t sectorCount(const Level &level, int32_t room);
// Index of the sector under the position. Outside the grid: noSector for generations 1 to 4,
// sector 0 for the fifth generation (noSector when the room has no sectors at all).
uint32_t sectorIndexAt(const Level &level, int32_t room, Vec4 position);
// The sector under the position when it lies inside the room's grid, else null (in every
// generation: the fifth's sector 0 beyond the grid is not taken).
const Sector *gridSectorAt(const Level &level, int32_t room, Vec4 position);
// Whether the level has a room of that index (that the character's 16-bit room field can hold).
bool hasRoom(const Level &level, int64_t room);
// The position relative to the minimum corner of its sector.
Vec4 sectorLocal(const Level &level, int32_t room, Vec4 position);
// The height offset inside one sector from its slopes and corner heights; `colour` (may be
// null) gets the debug colour of the triangle that (lx, lz) lies in.
float surfaceOffset(int split, int slopeX, int slopeZ, const int16_t corners[4], float lx, float lz,
                    uint8_t colour[4]);
// Floor y under the position (kNoFloor without a sector); `colour` as for surfaceOffset, left
// untouched for a sector without floor functions.
float floorHeightAt(const Level &level, int32_t room, Vec4 position, uint8_t colour[4] = nullptr);
float ceilingHeightAt(const Level &level, int32_t room, Vec4 position);
// Whether the character may move from `start` towards the feeler point, in its current room.
bool canMoveTo(Level &level, Vec4 feeler, Vec4 start);
bool canMoveToIn(const Level &level, int32_t room, Vec4 feeler, Vec4 start);
// Clamps x, y and z into the room's bounds; a room outside the table leaves the position.
Vec4 clampToRoom(const Level &level, int32_t room, Vec4 position);

// The character's step without drawing: portal, movement with sliding, gravity, landing, the
// clamp into its room. Returns the floor-data index of the sector under it (0 when none).
uint32_t stepCharacter(Level &level);
