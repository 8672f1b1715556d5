// Character control (does nothing yet).
#include "sim/character_control.h"

#include "level/level_guard.h"

// Both run from the key handling, outside any frame's drawing: each holds the tables itself.
void controlCharacter(Level &level, const uint8_t *) {
    LevelReadGuard tables(level);
    if (!tables) return;
}

void placeCharacterAtCamera(Level &level) {
    LevelReadGuard tables(level);
    if (!tables) return;
}
