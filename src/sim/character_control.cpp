// Character control, the part that needs the window's view camera.
#include "sim/character_control.h"

#include "engine/engine.h"
#include "level/level.h"
#include "level/level_guard.h"

// Runs from the key handling, outside any frame's drawing: it holds the tables itself.
void placeCharacterAtCamera(Level &level) {
    LevelReadGuard tables(level);
    if (tables && level.engine) placeCharacterAtCamera(level, level.engine->camera);
}
