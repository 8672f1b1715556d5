// Sprites and particles.
#include "render/sprites.h"

void drawSprites(Level &, Engine &, uint32_t) {}
