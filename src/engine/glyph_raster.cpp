// FreeType faces, the glyphs and text runs they draw as coverage, and coverage as GL textures.
#include "engine/glyph_raster.h"

#include "engine/font_files.h"
#include "engine/gl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace {
// Loads a face with FreeType, draws its characters into 8-bit coverage images and turns such an
// image into an RGBA texture. GlyphFace::load renders one character into the face's single glyph
// slot, and `set` copies it into the image before loading the next. `render` measures a text first
// and then has `set` draw it into an image of that width. Images have their first row at the top;
// uploadCoverage can flip them for GL.
int pixelsOf(FT_Pos v) { return static_cast<int>((v + 32) >> 6); } // 26.6 fixed point, rounded

// The rendered glyph `g` with its origin on (penX, baseline), clipped to the image.
void drawGlyph(CoverageImage &image, const FT_GlyphSlot g, int penX, int baseline) {
    const FT_Bitmap &b = g->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || !b.buffer) return;
    for (unsigned row = 0; row < b.rows; ++row) {
        // bitmap_top counts upwards from the baseline while y grows downwards: with the baseline
        // at 30 and a top of 22, row 0 lands on y = 8.
        int y = baseline - g->bitmap_top + static_cast<int>(row);
        if (y < 0 || y >= image.height) continue;
        // A negative pitch stores the rows bottom-up.
        const unsigned stored = b.pitch >= 0 ? row : b.rows - 1 - row;
        const uint8_t *src = b.buffer + static_cast<ptrdiff_t>(stored) * std::abs(b.pitch);
        for (unsigned col = 0; col < b.width; ++col) {
            int x = penX + g->bitmap_left + static_cast<int>(col);
            if (x < 0 || x >= image.width) continue;
            uint8_t &dst = image.coverage[static_cast<size_t>(y) * image.width + x];
            // A glyph's bitmap may reach past its advance into the neighbouring cell, so the
            // stronger coverage is kept instead of overwriting what is there.
            dst = std::max(dst, src[col]);
        }
    }
}
} // namespace

uint32_t nextCodePoint(const unsigned char *&text) {
    const unsigned char c = *text++;
    const int length = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1;
    if (length == 1) return c;
    uint32_t code = c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((text[k - 1] & 0xC0) != 0x80) return c; // not a sequence: the byte alone
        code = code << 6 | (text[k - 1] & 0x3F);
    }
    // Over-long forms and surrogates are no characters either.
    const uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
    if (code < least || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return c;
    text += length - 1;
    return code;
}

// The FreeType calls return non-zero on failure. In that case lineHeight stays at the pixel size
// asked for.
GlyphFace::GlyphFace(const FontFile &file, int pixels) : lineHeight(pixels) {
    if (file.path.empty() || FT_Init_FreeType(&library_) ||
        FT_New_Face(library_, file.path.c_str(), file.index, &face_)) {
        face_ = nullptr;
        return;
    }
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    ascent = pixelsOf(face_->size->metrics.ascender);
    // The descender is negative below the baseline, so subtracting it adds: 30 and -8 give 38.
    lineHeight = std::max(1, ascent - pixelsOf(face_->size->metrics.descender));
}

// The face goes first, because closing the library also frees the faces opened from it.
GlyphFace::~GlyphFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

int GlyphFace::load(uint32_t c) {
    if (!ok() || FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return -1;
    return pixelsOf(face_->glyph->advance.x);
}

std::vector<GlyphCell> GlyphFace::setCodes(const std::vector<uint32_t> &codes, CoverageImage &image,
                                           bool apart) {
    std::vector<GlyphCell> cells;
    int penX = 0, penY = 0;
    for (uint32_t code : codes) {
        const int advance = load(code);
        if (advance < 0) continue;
        // Apart, each glyph's ink that reaches past its cell (the hook of "f", the tail of "J")
        // gets room of its own, and a blank column follows: drawn small with linear filtering,
        // a cell would otherwise show bits of its neighbours.
        const FT_GlyphSlot g = face_->glyph;
        const int inkLeft = apart ? std::max(0, -g->bitmap_left) : 0;
        const int inkRight =
            apart ? std::max(0, g->bitmap_left + static_cast<int>(g->bitmap.width) - advance) + 1 : 0;
        if (penX + inkLeft + advance + inkRight > image.width) penX = 0, penY += lineHeight;
        cells.push_back({static_cast<uint8_t>(code < 256 ? code : 0), penX + inkLeft, penY, advance});
        drawGlyph(image, g, penX + inkLeft, penY + ascent);
        penX += inkLeft + advance + inkRight;
    }
    return cells;
}

std::vector<GlyphCell> GlyphFace::set(const char *text, CoverageImage &image) {
    std::vector<uint32_t> codes;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        codes.push_back(*p);
    return setCodes(codes, image, true);
}

CoverageImage GlyphFace::render(const char *text) {
    std::vector<uint32_t> codes;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p;)
        codes.push_back(nextCodePoint(p));
    CoverageImage run;
    for (uint32_t code : codes)
        run.width += std::max(0, load(code));
    run.height = lineHeight;
    run.coverage.assign(static_cast<size_t>(run.width) * run.height, 0);
    setCodes(codes, run, false); // as wide as its advances: never wraps
    return run;
}

void uploadCoverage(uint32_t texture, const CoverageImage &image, const CoverageTexels &how) {
    std::vector<uint8_t> rgba(image.coverage.size() * 4);
    uint8_t *texel = rgba.data();
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *row = image.coverage.data() + (how.bottomUp ? image.height - 1 - y : y) * image.width;
        for (int x = 0; x < image.width; ++x, texel += 4) {
            texel[0] = texel[1] = texel[2] = how.grey < 0 ? row[x] : static_cast<uint8_t>(how.grey);
            texel[3] = row[x];
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    setTextureSampling(how.smooth ? GL_LINEAR : GL_NEAREST, how.smooth ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // Text takes its colour from the current one: the texels tinted by it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
}
