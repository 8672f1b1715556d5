// The sector debug view of walk mode: the sector grid and bounds of the character's room, and
// the height points of the sector it stands on. Draws with GL; main thread only.
#pragma once

#include <cstdint>

struct Level;

// The floor and ceiling outline of every sector of `room` and the room's bounds box.
void drawSectorGrid(Level &level, int32_t room);
// 15 x 15 floor points over the character's sector, when that sector has floor functions.
void drawCharacterSectorPoints(Level &level);
