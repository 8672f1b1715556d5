// Collision and floor heights.
#include "sim/collision.h"

void updateCharacter(Level &) {}
