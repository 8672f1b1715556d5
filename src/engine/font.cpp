// Font atlas and text drawing (placeholders until the glyph renderer lands).
#include "engine/font.h"

#include "engine/engine.h"

#include <cstdarg>
#include <cstdio>

int32_t createFont(Engine &engine, const char *, int32_t) {
    engine.fonts.emplace_back();
    return static_cast<int32_t>(engine.fonts.size()) - 1;
}

float drawText(Engine &, int32_t, const char *, float x, float, float) { return x; }

float drawTextF(Engine &engine, float x, float y, float size, const char *format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return drawText(engine, engine.defaultFont, buffer, x, y, size);
}

float lineAdvance(Engine &, int32_t, float) { return 0; }
float drawGlyph(Engine &, int32_t, uint8_t, float, float, float) { return 0; }
void drawLabel(Engine &, int32_t, const char *, Vec4, float) {}
