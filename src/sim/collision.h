// Collision and floor heights: the walking character's per-frame update.
#pragma once

struct Level;

// Follow camera, room change, movement, gravity and landing of the character (nothing yet).
void updateCharacter(Level &level);
