// Character control, the part that needs the window's view camera.
#include "sim/character_control.h"

#include "engine/engine.h"
#include "level/level.h"

void placeCharacterAtCamera(Level &level) {
    if (level.engine) placeCharacterAtCamera(level, level.engine->camera);
}
