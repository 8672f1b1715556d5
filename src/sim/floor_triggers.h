// Which sectors hold a trigger: a walk over a sector's floor functions that looks for code 4,
// stepping over operands exactly as the floor-data read-out does. Hostile lists just end.
#pragma once

#include <cstdint>

struct Level;

// True when the function list at `index` holds a trigger (index 0: no list, false).
bool floorListHasTrigger(const Level &level, uint32_t index);
