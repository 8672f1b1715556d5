// Floor data: the per-sector lists of floor functions (portals, slopes, triangulated corners,
// triggers), decoded for the height queries and listed as debug text. Hostile indices are safe.
#pragma once

#include <cstdint>

struct Level;

// What the height queries need from one sector's floor functions.
struct FloorShape {
    int16_t floorSlopeX = 0, floorSlopeZ = 0;
    int16_t ceilingSlopeX = 0, ceilingSlopeZ = 0;
    int16_t floorCorners[4] = {};   // clicks: c0 (x min, z min), c1 (x min, z max), c2 (x max, z min), c3
    int16_t ceilingCorners[4] = {}; // the same corners, clicks above the ceiling
    uint8_t split = 0;              // the floor's diagonal: 0 or 1
    uint8_t ceilingSplit = 0;       // kept apart, so a sector split both ways gets both right
    uint16_t portalRoom = 0;
    int32_t kind = 0; // 1, 2, 3, 7 or 8: group of the last portal, slope or floor-corner function
};

// The word at `index`, or 0 past the table.
uint16_t floorWord(const Level &level, uint32_t index);

// Walks the functions from `index`, filling `shape`; true when a portal was walked and the list
// ended cleanly (a list that runs off the table gives false).
bool decodeFloorShape(const Level &level, uint32_t index, FloorShape &shape);

// Corner heights of a corner word: floor functions (ceiling = false) or ceiling functions.
void decodeCornerWord(uint16_t word, bool ceiling, int16_t corners[4]);

// One line of floor-data debug text: where it goes (fractions of the window) and what it says.
using FloorDataLineSink = void (*)(void *context, float x, float y, const char *text);

// The debug lines of the list at `index`, one per function and per trigger action, handed to
// `sink` in order. Index 0 gives the single line "Null Floor index".
void listFloorData(const Level &level, uint32_t index, FloorDataLineSink sink, void *context);
