// Sprites: camera-facing quads of sprite items and of room sprites.
#pragma once

#include <cstdint>

struct Level;
struct Engine;

// The whole sprite section with its render-state mask (nothing drawn yet).
void drawSprites(Level &level, Engine &engine, uint32_t mask);
