// Animation playback of items.
#include "sim/animation.h"

#include "level/level.h"

int32_t itemIndexByType(const Level &level, int16_t typeId) {
    for (int32_t i = 0; i < level.items.count(); ++i)
        if (level.items[i].typeId == typeId) return i;
    return 0;
}

void advanceItemAnimation(Level &, int32_t) {}
