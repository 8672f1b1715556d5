// The floor-data read-out of walk mode: the lines of the sector under the character as text.
#pragma once

#include <cstdint>

struct Engine;
struct Level;

// Draws the lines of listFloorData for the sector list at `index`.
void describeFloorData(const Level &level, Engine &engine, uint32_t index);
