// Which sectors hold a trigger: the floor-data cursor's walk, looking for a trigger function.
#pragma once

#include <cstdint>

struct Level;

// True when the function list at `index` holds a trigger (index 0: no list, false).
bool floorListHasTrigger(const Level &level, uint32_t index);
