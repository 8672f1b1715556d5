// The one FreeType rasteriser: a face at a pixel height drawing glyphs and runs of text into 8-bit
// coverage images, and the upload of such an image into a GL texture.
#pragma once

#include <cstdint>
#include <vector>

struct FontFile;
struct FT_LibraryRec_;
struct FT_FaceRec_;

// One byte of coverage per pixel, rows top-down.
struct CoverageImage {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// The next character of `text`, which is advanced past it: a UTF-8 sequence gives its code point;
// a byte that starts no valid sequence stands for itself, as in Latin-1 (file names written in
// that encoding show their letters too).
uint32_t nextCodePoint(const unsigned char *&text);

// Where a glyph was set: its cell's left and top in the image, and its advance, all in pixels.
struct GlyphCell {
    uint8_t character = 0;
    int x = 0, y = 0, advance = 0;
};

// A face opened from its file at `pixels` high; without a usable file it draws nothing, and its
// lines are still `pixels` high.
class GlyphFace {
  public:
    GlyphFace(const FontFile &file, int pixels);
    ~GlyphFace();
    GlyphFace(const GlyphFace &) = delete;
    GlyphFace &operator=(const GlyphFace &) = delete;
    bool ok() const { return face_ != nullptr; }
    // Draws the bytes of `text`, each a Latin-1 character (an atlas holds one glyph per byte
    // value), from the image's top-left corner in rows lineHeight high, wrapping before a glyph
    // would cross the right edge; cells lie apart, with room for ink that reaches past them.
    // Characters the face cannot load are left out.
    std::vector<GlyphCell> set(const char *text, CoverageImage &image);
    // UTF-8 `text` on one line: as wide as the sum of its advances, lineHeight high.
    CoverageImage render(const char *text);
    int ascent = 0;     // pixels above the baseline
    int lineHeight = 0; // ascent plus descent, without the gap between lines
  private:
    int load(uint32_t c); // the advance of code point `c`, rendered into the glyph slot; -1: not loaded
    // Apart: as `set` does; else side by side, where an overhang meets a neighbour the brighter
    // coverage stays (a run of text).
    std::vector<GlyphCell> setCodes(const std::vector<uint32_t> &codes, CoverageImage &image, bool apart);
    FT_LibraryRec_ *library_ = nullptr;
    FT_FaceRec_ *face_ = nullptr;
};

// How coverage becomes RGBA texels.
struct CoverageTexels {
    int grey = -1;         // every texel's colour, the coverage its alpha; -1: the colour is the coverage
    bool smooth = false;   // linear filtering, repeating; else nearest texels, clamped, for drawing 1:1
    bool bottomUp = false; // the image's last row first, so that v grows upwards
};
// Fills `texture` with `image`; the texture is left bound.
void uploadCoverage(uint32_t texture, const CoverageImage &image, const CoverageTexels &how);
