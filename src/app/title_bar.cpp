// Title-bar captions through fontconfig and FreeType.
#include "app/title_bar.h"

#include "engine/font_files.h"
#include "engine/gl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kFontPixels = 16; // the title bar's font height (-16)
constexpr uint8_t kSilver = 0xC0;

struct Rasteriser {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool ok = false;
    Rasteriser() {
        if (FT_Init_FreeType(&library)) return;
        // "MS Sans Serif" is rarely installed here; fontconfig hands back the nearest sans face.
        const FontFile file = fontFileFor("MS Sans Serif", FaceStyle::Any);
        if (file.path.empty() || FT_New_Face(library, file.path.c_str(), file.index, &face)) return;
        FT_Set_Pixel_Sizes(face, 0, kFontPixels);
        ok = true;
    }
    ~Rasteriser() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    Rasteriser(const Rasteriser &) = delete;
    Rasteriser &operator=(const Rasteriser &) = delete;
    int ascender() const { return ok ? static_cast<int>(face->size->metrics.ascender >> 6) : 0; }
    int lineHeight() const { return ok ? static_cast<int>(face->size->metrics.height >> 6) : kFontPixels; }

    // Coverage bitmap of `text`; width and height in pixels.
    std::vector<uint8_t> render(const char *text, int &width, int &height) {
        width = 0;
        height = lineHeight();
        if (!ok) return {};
        for (const char *p = text; *p; ++p)
            if (!FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT))
                width += static_cast<int>(face->glyph->advance.x >> 6);
        std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 1) * height), 0);
        int penX = 0, baseline = ascender();
        for (const char *p = text; *p; ++p) {
            if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                int y = baseline - g->bitmap_top + static_cast<int>(row);
                if (y < 0 || y >= height) continue;
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    int x = penX + g->bitmap_left + static_cast<int>(col);
                    if (x < 0 || x >= width) continue;
                    uint8_t v = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    uint8_t &dst = pixels[static_cast<size_t>(y * width + x)];
                    dst = std::max(dst, v);
                }
            }
            penX += static_cast<int>(g->advance.x >> 6);
        }
        return pixels;
    }
};

TitleLabel makeLabel(Rasteriser &r, const char *text) {
    TitleLabel label;
    std::vector<uint8_t> coverage = r.render(text, label.width, label.height);
    if (coverage.empty() || label.width == 0) return label;
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = kSilver;
        rgba[i * 4 + 3] = coverage[i];
    }
    glGenTextures(1, &label.texture);
    glBindTexture(GL_TEXTURE_2D, label.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, label.width, label.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return label;
}

// The face both labels and the measure use, opened once per run (and again when the font file
// that stands for it changes).
std::unique_ptr<Rasteriser> g_rasteriser;

Rasteriser &rasteriser() {
    if (!g_rasteriser) g_rasteriser = std::make_unique<Rasteriser>();
    return *g_rasteriser;
}
} // namespace

void reopenTitleBarFont() { g_rasteriser.reset(); }

void measureCaption(const char *text, int &width, int &height) {
    rasteriser().render(text, width, height);
    if (width == 0) width = 8 * static_cast<int>(std::char_traits<char>::length(text));
}

void buildTitleBar(TitleBar &bar) {
    if (bar.ready) return;
    Rasteriser &r = rasteriser();
    bar.title = makeLabel(r, bar.caption.c_str());
    bar.close = makeLabel(r, "X");
    if (bar.close.width == 0) bar.close.width = 8, bar.close.height = kFontPixels;
    bar.ready = true;
}

void releaseTitleBarTextures(TitleBar &bar) {
    if (bar.title.texture) glDeleteTextures(1, &bar.title.texture);
    if (bar.close.texture) glDeleteTextures(1, &bar.close.texture);
    const std::string caption = bar.caption;
    bar = TitleBar{};
    bar.caption = caption;
}

void setTitleBarLevel(TitleBar &bar, const std::string &levelName) {
    std::string caption = " Vantolex v" VANTOLEX_VERSION;
    if (!levelName.empty()) caption += " - " + levelName;
    if (caption == bar.caption) return;
    releaseTitleBarTextures(bar); // buildTitleBar makes the labels again when the bar is drawn
    bar.caption = caption;
}
