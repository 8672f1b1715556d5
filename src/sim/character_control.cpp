// Character control (does nothing yet).
#include "sim/character_control.h"

void controlCharacter(Level &, const uint8_t *) {}
void placeCharacterAtCamera(Level &) {}
