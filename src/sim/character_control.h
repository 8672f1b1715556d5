// Character control: the keys drive the character through its animations' state changes.
#pragma once

#include <cstdint>

struct Level;

void controlCharacter(Level &level, const uint8_t *keyState);
// Puts the character where the free camera is.
void placeCharacterAtCamera(Level &level);
