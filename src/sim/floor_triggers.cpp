// The trigger test over one sector's floor functions.
#include "sim/floor_triggers.h"

#include "level/level.h"
#include "sim/floor_data.h"

bool floorListHasTrigger(const Level &level, uint32_t index) {
    FloorCursor c = floorCursor(level, index);
    FloorFunction fn;
    while (nextFloorFunction(c, fn))
        if (fn.code == kFdTrigger) return true;
    return false;
}
