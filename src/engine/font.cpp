// The glyph atlas (the glyph set laid out in cells, drawn by the glyph rasteriser) and the flat
// and in-scene text drawn from it.
#include "engine/font.h"

#include "base/camera.h"
#include "engine/engine.h"
#include "engine/font_files.h"
#include "engine/gl.h"
#include "engine/render_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <future>

namespace {
// The letters first, in the order the atlas has always had them; then the rest of printable
// ASCII (messages carry , ! ' | and more) and the Latin-1 letters, so that a file name such as
// "Écluse.tr4" shows whole.
std::string glyphSetText() {
    std::string set = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi jklmnopqrstuvwxyz .0123456789=-+/\\:()[]{}_";
    for (int c = 0x21; c < 0x7F; ++c)
        if (set.find(static_cast<char>(c)) == std::string::npos) set += static_cast<char>(c);
    for (int c = 0xA1; c <= 0xFF; ++c)
        if (c != 0xAD) set += static_cast<char>(c); // the soft hyphen has no picture of its own
    return set;
}
} // namespace

const char *const kGlyphSet = [] {
    static const std::string set = glyphSetText();
    return set.c_str();
}();

namespace {

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// Callers treat null as nothing to draw.
const FontAtlas *fontAt(const Engine &engine, int32_t font) {
    if (font < 0 || static_cast<size_t>(font) >= engine.fonts.size()) return nullptr;
    return &engine.fonts[static_cast<size_t>(font)];
}

// Per-size scale of flat text: "A" is 2 / size of the viewport wide and 2 aspect / size high.
struct FlatScale {
    float sx = 0, sy = 0;
    bool usable = false;
};

// emitGlyph uses the results as half extents, which is where the 2 in 2 / size comes from: at size
// 50 an "A" is 2 / 50 = 0.04 of the viewport wide. As bottom < top, h and sy are negative; they
// meet another negative height in emitGlyph and the quad's height comes out positive. A size of 0
// also ends as not usable.
FlatScale flatScale(const Engine &engine, const FontAtlas &f, float size) {
    const GlyphRect &a = f.glyphs['A'];
    const float w = (a.right - a.left) * size, h = (a.bottom - a.top) * size;
    // Without an "A" (no font was found) nothing can be measured: draw nothing.
    if (w == 0 || h == 0) return {};
    return {1 / w, engine.aspect / h, true};
}

// The quad of one glyph with its top-left corner at (x, y), emitted inside glBegin(GL_QUADS)
// with the model-view at identity; returns the advance.
float emitGlyph(const GlyphRect &g, const FlatScale &s, float x, float y) {
    float hw = (g.right - g.left) * s.sx, hh = (g.bottom - g.top) * s.sy;
    float cx = hw + x, cy = hh + y;
    // The -10 only has to lie within the depth range of pushTextSpace, whose glOrtho shows z from
    // 10 down to -1000.
    glTexCoord2f(g.left, g.top), glVertex3f(cx - hw, cy - hh, -10);
    glTexCoord2f(g.right, g.top), glVertex3f(cx + hw, cy - hh, -10);
    glTexCoord2f(g.right, g.bottom), glVertex3f(cx + hw, cy + hh, -10);
    glTexCoord2f(g.left, g.bottom), glVertex3f(cx - hw, cy + hh, -10);
    return 2 * hw;
}

// Binding acts on the active texture unit, so unit 0 is selected first. Where the entry point was
// not fetched its pointer is null and the call is left out.
void bindAtlas(const FontAtlas &f) {
    if (ext::glActiveTextureARB) ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, f.texture);
}

// renderGlyphs from a face file already chosen.
void rasteriseGlyphs(GlyphBitmap &out, const FontFile &file, int points, const char *glyphSet) {
    // The image gets its full size before anything can fail, so the early returns still leave a
    // blank bitmap that can be uploaded, with all cells zero and `rendered` false.
    out = GlyphBitmap{};
    out.width = out.height = kAtlasSize;
    out.coverage.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    out.face = file.name;
    if (!glyphSet) return;
    // A size in points on a 96 dots-per-inch screen: 24 points are 32 pixels.
    GlyphFace face(file, std::max(1, (points * 96 + 36) / 72));
    if (!face.ok()) return;
    out.lineHeight = static_cast<float>(face.lineHeight);
    const float size = static_cast<float>(kAtlasSize);
    // With a line height of 39, the first row of cells spans v from 1 down to 1 - 39 / 512. A
    // character listed twice, as the blank is in kGlyphSet, gets two cells and the later one is
    // kept.
    for (const GlyphCell &c : face.set(glyphSet, out))
        out.glyphs[c.character] = {c.x / size, 1 - c.y / size, (c.x + c.advance) / size,
                                   1 - (c.y + face.lineHeight) / size};
    out.rendered = true;
}

GlyphBitmap atlasBitmap(const std::string &face, int points) {
    GlyphBitmap bitmap;
    rasteriseGlyphs(bitmap, fontFileFor(face.c_str(), FaceStyle::Regular), points, kGlyphSet);
    return bitmap;
}

// The atlas's glyphs from the file that stands for its face now, as white glyphs on black with
// alpha = coverage. Rows go bottom-up, GL's texture origin, which is why v is measured from the
// bottom.
void fillAtlas(FontAtlas &font, PreparedFont *prepared) {
    GlyphBitmap bitmap;
    if (prepared && prepared->bitmap.valid() && prepared->face == font.asked &&
        prepared->points == font.points)
        bitmap = prepared->bitmap.get();
    else
        bitmap = atlasBitmap(font.asked, font.points);
    std::copy(std::begin(bitmap.glyphs), std::end(bitmap.glyphs), std::begin(font.glyphs));
    font.lineHeight = bitmap.lineHeight;
    font.face = bitmap.face;
    uploadCoverage(font.texture, bitmap, {.smooth = true, .bottomUp = true});
}
} // namespace

uint8_t nextAtlasCharacter(const unsigned char *&text) {
    const uint32_t code = nextCodePoint(text);
    return code < 256 ? static_cast<uint8_t>(code) : '?';
}

std::string fontFaceFor(const char *face) { return askFontconfig(face, FaceStyle::Regular).name; }

std::string defaultFontFace() { return fontFaceFor("Verdana"); }

// Asks fontconfig directly, as fontFaceFor does, and leaves the remembered answers alone; only the
// atlases go through fontFileFor.
void renderGlyphs(GlyphBitmap &out, const char *face, int points, const char *glyphSet) {
    rasteriseGlyphs(out, askFontconfig(face, FaceStyle::Regular), points, glyphSet);
}

void prepareFont(Engine &engine, const char *face, int32_t size) {
    PreparedFont &prepared = engine.preparedFont;
    prepared.face = face ? face : "";
    prepared.points = size;
    prepared.bitmap = std::async(std::launch::async, atlasBitmap, prepared.face, size);
}

int32_t createFont(Engine &engine, const char *face, int32_t size) {
    engine.fonts.emplace_back();
    FontAtlas &font = engine.fonts.back();
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &font.texture);
    if (font.texture < sizeof engine.ownTextures) engine.ownTextures[font.texture] = 1;

    font.asked = face ? face : "";
    font.points = size;
    fillAtlas(font, &engine.preparedFont);
    return static_cast<int32_t>(engine.fonts.size()) - 1;
}

void refreshFonts(Engine &engine) {
    for (FontAtlas &font : engine.fonts)
        fillAtlas(font, nullptr);
}

// Bottom is given as 1 and top as 0, which makes y grow downwards. Each call needs its
// popTextSpace, or the matrix stacks fill up. Both leave the matrix mode at model-view.
void pushTextSpace() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -10, 1000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popTextSpace() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

float drawText(Engine &engine, int32_t font, const char *text, float x, float y, float size) {
    const FontAtlas *f = fontAt(engine, font);
    if (!f || !text) return x;
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    bindAtlas(*f);
    pushTextSpace();

    // Every glyph goes into one batch: the same corners as a translated and scaled unit quad
    // per glyph, without a matrix change (and a flush) between them.
    const FlatScale s = flatScale(engine, *f, size);
    const float startX = x, advance = lineAdvance(engine, font, size);
    if (s.usable) glBegin(GL_QUADS);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p;) {
        const uint8_t c = nextAtlasCharacter(p);
        if (c == 10) {
            x = startX;
            y += advance;
        } else if (s.usable) {
            x += emitGlyph(f->glyphs[c], s, x, y);
        }
    }
    if (s.usable) glEnd();

    popTextSpace();
    return x;
}

float drawTextF(Engine &engine, float x, float y, float size, const char *format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters and the terminating zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return drawText(engine, engine.defaultFont, buffer, x, y, size);
}

// This is the height of a flat "A", and all cells of an atlas are equally high, so the font makes
// no difference. With an aspect of 1.6 and size 64 the step is 3.2 / 64 = 0.05.
float lineAdvance(Engine &engine, int32_t, float size) { return 2 * engine.aspect / size; }

// Binds no atlas and sets no render state: both must be in place, with model-view as the current
// matrix mode, because the push and the identity act on whichever matrix is current.
float drawGlyph(Engine &engine, int32_t font, uint8_t character, float x, float y, float size) {
    const FontAtlas *f = fontAt(engine, font);
    if (!f) return 0;
    const FlatScale s = flatScale(engine, *f, size);
    if (!s.usable) return 0;
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    float advance = emitGlyph(f->glyphs[character], s, x, y);
    glEnd();
    glPopMatrix();
    return advance;
}

void drawLabel(Engine &engine, int32_t font, const char *text, Vec4 position, float size) {
    const FontAtlas *f = fontAt(engine, font);
    if (!f || !text) return;
    bindAtlas(*f);
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_BLEND);
    const GlyphRect &wide = f->glyphs['W'];
    if (wide.right - wide.left == 0) {
        setRenderState(RS_CULL_BACK | RS_DEPTH_GREATER | RS_OPAQUE);
        return;
    }
    const Vec4 side = cameraSide(engine.camera), up = cameraUp(engine.camera);
    const float s = size / (wide.right - wide.left);
    const unsigned char *begin = reinterpret_cast<const unsigned char *>(text);
    float total = 0;
    for (const unsigned char *p = begin; *p;) {
        const GlyphRect &g = f->glyphs[nextAtlasCharacter(p)];
        total += (g.right - g.left) * s;
    }
    Vec4 p = add(position, scale(side, total * 0.5f));
    glBegin(GL_QUADS);
    for (const unsigned char *c = begin; *c;) {
        const GlyphRect &g = f->glyphs[nextAtlasCharacter(c)];
        float w = (g.right - g.left) * s, h = (g.bottom - g.top) * s;
        Vec4 across = subtract(p, scale(side, w)), rise = scale(up, h);
        Vec4 corners[4] = {p, across, add(across, rise), add(p, rise)};
        float u[4] = {g.left, g.right, g.right, g.left}, v[4] = {g.bottom, g.bottom, g.top, g.top};
        for (int k = 0; k < 4; ++k) {
            glTexCoord2f(u[k], v[k]);
            glVertex3f(corners[k].x, corners[k].y, corners[k].z);
        }
        p = across;
    }
    glEnd();
    setRenderState(RS_CULL_BACK | RS_DEPTH_GREATER | RS_OPAQUE);
}

// The inverse of lineAdvance: with an aspect of 1.6, a line height of 0.05 gives 3.2 / 0.05 = 64.
// Without a positive aspect and line height it falls back to 65.
float textSizeForLineHeight(const Engine &engine, float lineHeight) {
    return engine.aspect > 0 && lineHeight > 0 ? 2.0f * engine.aspect / lineHeight : 65.0f;
}

float flatTextWidth(const FontAtlas &font, const char *text, float size) {
    const GlyphRect &a = font.glyphs['A'];
    const float unit = (a.right - a.left) * size;
    if (!text || unit == 0 || size <= 0) return 0;
    float widest = 0, line = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p;) {
        const uint8_t c = nextAtlasCharacter(p);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        const GlyphRect &g = font.glyphs[c];
        line += 2 * (g.right - g.left) / unit;
    }
    return std::max(widest, line);
}

float textWidth(const Engine &engine, const char *text, float size) {
    const FontAtlas *f = fontAt(engine, engine.defaultFont);
    return f ? flatTextWidth(*f, text, size) : 0;
}

void drawTextBacking(Engine &engine, float x, float y, float width, float height, float alpha) {
    if (width <= 0 || height <= 0) return;
    // A few pixels of margin, the same on every side whatever the view's shape.
    const float padX = 3.0f / static_cast<float>(std::max(1u, engine.width));
    const float padY = 2.0f / static_cast<float>(std::max(1u, engine.height));
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    pushTextSpace();
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex3f(x - padX, y - padY, -10), glVertex3f(x + width + padX, y - padY, -10);
    glVertex3f(x + width + padX, y + height + padY, -10), glVertex3f(x - padX, y + height + padY, -10);
    glEnd();
    popTextSpace();
}

// Size 50 with a width of 1.2 and 0.8 available gives 75, at which the width is 1.2 * 50 / 75 =
// 0.8. When nothing is available the size stays as it is.
float fittedTextSize(float size, float width, float available) {
    if (width <= available || available <= 0) return size;
    return size * width / available;
}
