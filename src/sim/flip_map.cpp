// Flip maps: the choice of drawn rooms, from the alternate links as the file gives them.
#include "sim/flip_map.h"

#include "level/level.h"

int32_t validAlternateRoom(const Level &level, int32_t roomIndex) {
    if (!level.rooms.inRange(roomIndex)) return -1;
    const int32_t alternate = level.rooms[roomIndex].alternateRoom;
    // A room naming itself would hide itself for nothing in its place.
    return alternate != roomIndex && level.rooms.inRange(alternate) ? alternate : -1;
}

bool roomDrawn(const Level &level, int32_t roomIndex, bool statics) {
    if (!level.rooms.inRange(roomIndex)) return false;
    if (level.showFlipped) return validAlternateRoom(level, roomIndex) < 0;
    return statics || level.rooms[roomIndex].isAlternate != 1;
}
