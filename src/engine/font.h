// Bitmap font atlases and flat and 3D text drawing. (Glyph rendering and drawing are not built
// yet: creating a font records it and drawing returns the start position.)
#pragma once

#include "engine/vec4.h"

#include <cstdint>

struct Engine;

struct GlyphRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct FontAtlas {
    uint32_t texture = 0;  // GL name, marked as the engine's own
    float lineHeight = 0;
    GlyphRect glyphs[256];
};

// Appends a font atlas and returns its index.
int32_t createFont(Engine &engine, const char *face, int32_t size);
// Flat text in the space x 0..1 left to right, y 0..1 top to bottom; returns the x after it.
float drawText(Engine &engine, int32_t font, const char *text, float x, float y, float size);
// printf-style convenience over drawText with the engine's default font.
float drawTextF(Engine &engine, float x, float y, float size, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
float lineAdvance(Engine &engine, int32_t font, float size);
float drawGlyph(Engine &engine, int32_t font, uint8_t character, float x, float y, float size);
void drawLabel(Engine &engine, int32_t font, const char *text, Vec4 position, float size);
