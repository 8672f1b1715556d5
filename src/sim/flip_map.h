// Flip maps: which rooms of generations 1 to 4 are drawn, the rooms themselves or the alternate
// rooms that stand in for them, with or without their static meshes.
#pragma once

#include <cstdint>

struct Level;

// The alternate room of `roomIndex` when it names another room of the table, else -1.
int32_t validAlternateRoom(const Level &level, int32_t roomIndex);

// Whether the room (geometry, or its statics when `statics`) is drawn. With the level's
// showFlipped off an alternate room's geometry is never drawn, every room's statics are; with it
// on a room whose alternate is valid is hidden with its statics and everything else is drawn.
bool roomDrawn(const Level &level, int32_t roomIndex, bool statics);
