// The floor-data read-out of walk mode: the lines of the sector under the character as text.
#pragma once

#include <cstdint>

struct Level;

// Draws the lines of listFloorData while the debug text is on (needs the level's engine).
void describeFloorData(Level &level, uint32_t index);
