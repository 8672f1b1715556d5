// Sprites: camera-facing quads of sprite items and of room sprites.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Atlas;
struct Engine;
struct Level;
struct LevelRenderer;
struct SpriteTexture;

// Where a sprite texture lies in the atlas: top-left (u, v) and size (du, dv). Room sprites
// measure their size one texel differently from item sprites.
struct SpriteRect {
    float u = 0, v = 0, du = 0, dv = 0;
};
SpriteRect spriteRect(const SpriteTexture &t, float atlasWidth, float atlasHeight, bool roomSprite);
// The picture of a sequence of `length` pictures (its negative length negated; 0 counts as 1)
// that an item at `frame` shows.
int32_t spritePicture(int32_t frame, int32_t length);

// The whole sprite section with its render-state mask; the atlas is bound by the caller.
void drawSprites(const Level &level, const LevelRenderer &renderer, Engine &engine, uint32_t mask);
// One item sprite: the picture of `frame` of sequence `sequence`, standing on `position`.
void drawItemSprite(const Level &level, const Atlas &atlas, Engine &engine, int32_t sequence, Vec4 position,
                    int32_t frame);
// One room sprite of texture `texture` at `position` (world coordinates).
void drawRoomSprite(const Level &level, const Atlas &atlas, Engine &engine, int32_t texture, Vec4 position);
