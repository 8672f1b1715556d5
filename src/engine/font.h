// Bitmap font atlases (glyphs rasterised by FreeType into one 512 x 512 texture) and text drawn
// from them: flat on the screen or as camera-facing labels in the scene.
#pragma once

#include "base/vec4.h"
#include "engine/glyph_raster.h"

#include <cstdint>
#include <future>
#include <string>

struct Engine;

// A glyph's cell in texture coordinates; v grows upwards, so bottom < top. All zero for a
// character outside the glyph set: it draws as nothing and does not advance.
struct GlyphRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct FontAtlas {
    GlyphRect glyphs[256];
    uint32_t texture = 0; // GL name, marked as the engine's own
    float lineHeight = 0; // pixels of one atlas row
    std::string face;     // the face fontconfig actually gave (empty: no font file found)
    std::string asked;    // the face name it was made for
    int points = 0;       // and its size
};

constexpr int kAtlasSize = 512;
// The characters every font holds (one backslash; the blanks are glyphs too).
extern const char *const kGlyphSet;

// The atlas before upload: kAtlasSize x kAtlasSize, and each glyph's cell in it.
struct GlyphBitmap : CoverageImage {
    GlyphRect glyphs[256];
    float lineHeight = 0;
    std::string face;
    bool rendered = false; // false when no usable font file was found
};

// An atlas being rasterised on another thread (prepareFont), until a createFont of the same face
// and size takes it.
struct PreparedFont {
    std::string face;
    int points = 0;
    std::future<GlyphBitmap> bitmap;
};

// The glyph-table index of the next character of UTF-8 `text`, which is advanced past it; a
// character outside Latin-1 shows as '?'.
uint8_t nextAtlasCharacter(const unsigned char *&text);

// The installed face fontconfig picks for `face` ("Verdana" falls back to a sans face), as
// "Family Style"; empty when fontconfig has nothing.
std::string fontFaceFor(const char *face);
// The face of the engine's default font, for --version: works without a window or GL.
std::string defaultFontFace();
// Rasterises `glyphSet` with the face asked for at `points` (96 dots per inch) into the atlas,
// row by row, wrapping before a glyph would cross the right edge. No GL.
void renderGlyphs(GlyphBitmap &out, const char *face, int points, const char *glyphSet);

// Starts rasterising the atlas of the face at `size` points on another thread (no GL), for the
// next createFont of the same face and size to take up.
void prepareFont(Engine &engine, const char *face, int32_t size);
// Appends a font atlas made from the face at `size` points and returns its index. The atlas
// texture is marked as the engine's own, so the texture viewer shows it.
int32_t createFont(Engine &engine, const char *face, int32_t size);
// Rasterises every atlas again from the file that now stands for its face (after the font
// files remembered from an earlier run turned out to have changed).
void refreshFonts(Engine &engine);
// Flat text in the space x 0..1 left to right, y 0..1 top to bottom of the viewport; a line feed
// returns to `x` one line lower. Returns the x after the last character.
float drawText(Engine &engine, int32_t font, const char *text, float x, float y, float size);
// The space text is drawn in: x 0..1 from the left, y 0..1 from the top, saved projection and
// modelview on their stacks. Pop restores them.
void pushTextSpace();
void popTextSpace();
// printf-style convenience over drawText with the engine's default font.
float drawTextF(Engine &engine, float x, float y, float size, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
// The y step of a line feed.
float lineAdvance(Engine &engine, int32_t font, float size);
// The flat-text size at which a line is `lineHeight` of the view high (debug text set in rows).
float textSizeForLineHeight(const Engine &engine, float lineHeight);
// Width (view fractions) of the widest line of `text` at `size` in `font`.
float flatTextWidth(const FontAtlas &font, const char *text, float size);
// Width (view fractions) of the widest line of `text` at `size` in the engine's default font.
float textWidth(const Engine &engine, const char *text, float size);
// A dark band behind text, so that it reads over any picture: black at `alpha`, a little larger
// than the box of (x, y) and the size given (text space, as drawText).
void drawTextBacking(Engine &engine, float x, float y, float width, float height, float alpha);
// `size` if text `width` wide at that size fits in `available`, else the size at which it just
// does. Widths scale as 1 / size, so fitting only ever raises the size.
float fittedTextSize(float size, float width, float available);
// One flat character with its top-left corner at (x, y) (projection set by the caller); returns
// its advance.
float drawGlyph(Engine &engine, int32_t font, uint8_t character, float x, float y, float size);
// Text in the scene, centred on `position`, facing the camera; `size` is the world width of "W".
void drawLabel(Engine &engine, int32_t font, const char *text, Vec4 position, float size);
