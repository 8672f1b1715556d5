// The glyph atlas of the default font, flat text measured in pixels on a 16:9 off-screen
// target, and the profiler overlay's lines and markers.
#include "render_fixture.h"

#include "app/profiler_overlay.h"
#include "engine/font.h"
#include "engine/render_target.h"

#include <cstring>

namespace {
using rendertest::sharedEngine;

constexpr int kW = 640, kH = 360;

bool inGlyphSet(int c) { return c != 0 && std::strchr(kGlyphSet, c) != nullptr; }

const FontAtlas &defaultAtlas() {
    Engine &e = sharedEngine();
    return e.fonts.at(static_cast<size_t>(e.defaultFont));
}

// A 640 x 360 off-screen target with the engine's viewport and aspect set to it; black.
struct Canvas {
    RenderTarget *target = new RenderTarget;
    std::vector<uint8_t> pixels;
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
    Canvas() {
        createRenderTarget(*target, 0, true, kW, kH, false);
        bindRenderTarget(*target);
        setViewport(sharedEngine(), kW, kH);
        clearEngine(sharedEngine(), 0, 0, 0, 1, 1);
        forgetRenderState();
    }
    ~Canvas() {
        setViewport(sharedEngine(), rendertest::kSize, rendertest::kSize);
        bindWindowTarget(sharedEngine());
        destroyRenderTarget(target);
    }
    void read() {
        pixels.resize(static_cast<size_t>(kW) * kH * 4);
        glFinish();
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Text space: x from the left, y from the top.
    const uint8_t *at(int x, int y) const { return &pixels[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4]; }
    // Bounding box of the pixels brighter than `level` in the red channel; false when none.
    bool ink(int &x0, int &y0, int &x1, int &y1, int level = 40) const {
        x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(x, y)[0] > level)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        return x1 >= 0;
    }
};

TEST(FontAtlas, HoldsTheGlyphSetAndNothingElse) {
    Engine &e = sharedEngine();
    const FontAtlas &f = defaultAtlas();
    EXPECT_FALSE(f.face.empty()) << "fontconfig found no face for Verdana";
    EXPECT_EQ(e.ownTextures[f.texture], 1) << "the texture viewer must show the atlas";
    for (int c = 0; c < 256; ++c) {
        const GlyphRect &g = f.glyphs[c];
        SCOPED_TRACE(c);
        if (!inGlyphSet(c)) {
            EXPECT_TRUE(g.left == 0 && g.top == 0 && g.right == 0 && g.bottom == 0);
            continue;
        }
        EXPECT_GT(g.right, g.left);
        EXPECT_GT(g.top, g.bottom); // v grows upwards
        EXPECT_GE(g.left, 0.0f);
        EXPECT_LE(g.right, 1.0f); // cells never straddle the right edge
        EXPECT_GE(g.bottom, 0.0f);
        EXPECT_LE(g.top, 1.0f);
        EXPECT_FLOAT_EQ(g.top - g.bottom, f.lineHeight / kAtlasSize);
    }
    // Cells are laid side by side: no two overlap (the blank is in the set twice; its second
    // cell is the one kept).
    for (const char *a = kGlyphSet; *a; ++a)
        for (const char *b = a + 1; *b; ++b) {
            if (*a == *b) continue;
            const GlyphRect &p = f.glyphs[static_cast<uint8_t>(*a)], &q = f.glyphs[static_cast<uint8_t>(*b)];
            bool apart = p.right <= q.left || q.right <= p.left || p.bottom >= q.top || q.bottom >= p.top;
            EXPECT_TRUE(apart) << *a << " and " << *b;
        }
}

TEST(FontAtlas, TextureCarriesCoverageInAlphaInsideTheCells) {
    const FontAtlas &f = defaultAtlas();
    std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    auto texel = [&](float u, float v) {
        int x = std::min(kAtlasSize - 1, static_cast<int>(u * kAtlasSize));
        int y = std::min(kAtlasSize - 1, static_cast<int>(v * kAtlasSize));
        return &rgba[(static_cast<size_t>(y) * kAtlasSize + x) * 4];
    };
    for (uint8_t c : {'A', 'W', 'g', '\\', '_', '0'}) {
        const GlyphRect &g = f.glyphs[c];
        int lit = 0, samples = 0;
        for (float v = g.bottom; v < g.top; v += 1.0f / kAtlasSize)
            for (float u = g.left; u < g.right; u += 1.0f / kAtlasSize) {
                const uint8_t *t = texel(u, v);
                EXPECT_EQ(t[3], t[2]); // alpha is the coverage
                lit += t[3] > 128;
                ++samples;
            }
        EXPECT_GT(lit, samples / 20) << c;
    }
    // The blank is a glyph with a cell but no ink.
    const GlyphRect &blank = f.glyphs[' '];
    for (float u = blank.left; u < blank.right; u += 1.0f / kAtlasSize)
        EXPECT_EQ(texel(u, (blank.top + blank.bottom) / 2)[3], 0);
}

// Messages carry any printable ASCII character ("generation 4, 4 rooms", "Unknown File type!",
// "archive.zip|member", "Lara's Home") and file names the Latin-1 letters: each has a cell with
// ink in it, and the blank a cell without.
TEST(FontAtlas, HoldsEveryPrintableAsciiCharacterAndTheLatin1Letters) {
    const FontAtlas &f = defaultAtlas();
    std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    auto ink = [&](const GlyphRect &g) {
        int lit = 0;
        const int x0 = static_cast<int>(g.left * kAtlasSize), x1 = static_cast<int>(g.right * kAtlasSize);
        const int y0 = static_cast<int>(g.bottom * kAtlasSize), y1 = static_cast<int>(g.top * kAtlasSize);
        for (int y = std::max(0, y0); y < std::min(kAtlasSize, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kAtlasSize, x1); ++x)
                lit += rgba[(static_cast<size_t>(y) * kAtlasSize + x) * 4 + 3] > 128;
        return lit;
    };
    std::vector<int> characters;
    for (int c = 0x21; c <= 0x7E; ++c)
        characters.push_back(c);
    for (int c = 0xC0; c <= 0xFF; ++c) // the Latin-1 letters (and the two signs among them)
        characters.push_back(c);
    for (int c : {0xA1, 0xA9, 0xBF})
        characters.push_back(c);
    for (int c : characters) {
        SCOPED_TRACE(c);
        const GlyphRect &g = f.glyphs[c];
        EXPECT_TRUE(inGlyphSet(c));
        ASSERT_GT(g.right, g.left);
        EXPECT_GT(ink(g), 0) << "no ink in the cell of " << static_cast<char>(c);
    }
    EXPECT_GT(f.glyphs[' '].right, f.glyphs[' '].left);
    EXPECT_EQ(ink(f.glyphs[' ']), 0);
    for (int c : {0x09, 0x7F, 0x80, 0x9F})
        EXPECT_FALSE(inGlyphSet(c)) << c << " is no printable character";
}

TEST(FontAtlas, WideGlyphSetWrapsToTheNextRow) {
    GlyphBitmap b;
    renderGlyphs(b, "Verdana", 60, "ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(b.rendered);
    float rowTop = 1 - b.lineHeight / kAtlasSize;
    int secondRow = 0;
    for (const char *c = "ABCDEFGHIJKLMNOP"; *c; ++c) {
        const GlyphRect &g = b.glyphs[static_cast<uint8_t>(*c)];
        EXPECT_LE(g.right, 1.0f) << *c;
        if (g.top == rowTop) ++secondRow;
    }
    EXPECT_GT(secondRow, 0);
    // The row starts again at the left edge with the glyph that would have crossed it.
    float firstOnRow = 1;
    for (const char *c = "ABCDEFGHIJKLMNOP"; *c; ++c)
        if (b.glyphs[static_cast<uint8_t>(*c)].top == rowTop)
            firstOnRow = std::min(firstOnRow, b.glyphs[static_cast<uint8_t>(*c)].left);
    EXPECT_EQ(firstOnRow, 0.0f);
}

TEST(FlatText, ReturnsTheXWhereTheNextTextContinues) {
    Canvas canvas;
    Engine &e = sharedEngine();
    const FontAtlas &f = defaultAtlas();
    auto width = [&](uint8_t c, float size) {
        const GlyphRect &g = f.glyphs[c], &a = f.glyphs['A'];
        return 2 * (g.right - g.left) / ((a.right - a.left) * size);
    };
    struct Case {
        const char *text;
        float expected; // advance from x = 0.1
    } cases[] = {
        {"", 0},
        {"A", 2.0f / 65},
        {"AA", 4.0f / 65},
        {"A\x7F\t", 2.0f / 65}, // outside the glyph set: no advance
        {"AAAA\nA", 2.0f / 65}, // a line feed returns to the start x
        {"Wi", width('W', 65) + width('i', 65)},
        {"\xC3\x89", width(0xC9, 65)},               // UTF-8: one letter, "É"
        {"\xC9t", width(0xC9, 65) + width('t', 65)}, // no UTF-8 sequence: the Latin-1 letter
        {"\xE2\x82\xAC", width('?', 65)},            // beyond Latin-1: a question mark
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(drawText(e, e.defaultFont, c.text, 0.1f, 0.2f, 65), 0.1f + c.expected, 1e-5f);
    }
    EXPECT_NEAR(drawGlyph(e, e.defaultFont, '\x7F', 0.1f, 0.2f, 65), 0.0f, 0.0f);
    EXPECT_NEAR(lineAdvance(e, e.defaultFont, 65), 2 * (16.0f / 9) / 65, 1e-5f);
    EXPECT_EQ(drawText(e, 99, "A", 0.3f, 0.2f, 65), 0.3f); // no such font: nothing drawn
}

TEST(FlatText, LetterAIsTwoOverSizeWideAndASecondLineStartsLower) {
    Canvas canvas;
    Engine &e = sharedEngine();
    glColor4f(1, 1, 1, 1);
    drawText(e, e.defaultFont, "A", 0.25f, 0.25f, 65);
    canvas.read();
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas.ink(x0, y0, x1, y1));
    const float cellW = 2.0f / 65 * kW, cellH = 2.0f * (16.0f / 9) / 65 * kH; // ~19.7 x ~39.4 pixels
    const float left = 0.25f * kW, top = 0.25f * kH;
    EXPECT_GE(x0, left - 1);
    EXPECT_LE(x1, left + cellW + 1);
    EXPECT_GE(y0, top - 1);
    EXPECT_LE(y1, top + cellH + 1);
    EXPECT_GE(x1 - x0 + 1, 0.75f * cellW) << "the A fills most of its cell";
    EXPECT_GE(y1 - y0 + 1, 0.4f * cellH);

    // Same letter on the second line of a text: same x, one line advance lower.
    Canvas second;
    glColor4f(1, 1, 1, 1);
    drawText(e, e.defaultFont, "\nA", 0.25f, 0.25f, 65);
    second.read();
    int sx0, sy0, sx1, sy1;
    ASSERT_TRUE(second.ink(sx0, sy0, sx1, sy1));
    EXPECT_EQ(sx0, x0);
    EXPECT_NEAR(sy0 - y0, lineAdvance(e, e.defaultFont, 65) * kH, 1.5);
}

TEST(FlatText, DrawsInTheCurrentColourAndRestoresTheMatrices) {
    Canvas canvas;
    Engine &e = sharedEngine();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    glColor4f(1, 0, 0, 1);
    drawText(e, e.defaultFont, "WWW", 0.1f, 0.1f, 20);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 3);
    EXPECT_EQ(m[13], 4);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glLoadIdentity();
    canvas.read();
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas.ink(x0, y0, x1, y1));
    int green = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            green = std::max<int>(green, canvas.at(x, y)[1]);
    EXPECT_EQ(green, 0);
}

TEST(SceneLabel, IsCentredOnItsPositionAndReadsLeftToRightUpright) {
    Engine &e = sharedEngine();
    const int n = rendertest::kSize;
    setViewport(e, n, n);
    bindWindowTarget(e);
    clearEngine(e, 0, 0, 0, 1, 1);
    forgetRenderState();
    rendertest::loadCamera(e, rendertest::View{}); // at the origin, looking along -z
    setTextureUnits(e, true, false, false, false);
    glColor4f(1, 1, 1, 1);
    drawLabel(e, e.defaultFont, "_WWW", make(0, 0, -1000), 300);
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
    glFinish();
    glReadPixels(0, 0, n, n, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    auto lit = [&](int x, int y) { return px[(static_cast<size_t>(y) * n + x) * 4] > 60; }; // y up
    int x0 = n, x1 = -1, y0 = n, y1 = -1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (lit(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "no label drawn";
    // "W" is 300 units wide: the label spans about 3.5 W = 1050 units, 67 pixels at this distance.
    EXPECT_NEAR((x0 + x1) / 2.0, n / 2.0, 4);
    EXPECT_GT(x1 - x0, 50);
    EXPECT_LT(x1 - x0, 80);
    // Its cells stand on the position and rise above it on the screen.
    EXPECT_GE(y0, n / 2 - 3);
    EXPECT_GT(y1, n / 2 + 15);
    // The underscore, the lowest ink, is at the left end: the text reads left to right upright.
    int under = 0, elsewhere = 0;
    for (int x = x0; x <= x1; ++x)
        if (lit(x, y0)) (x < x0 + (x1 - x0) / 4 ? under : elsewhere)++;
    EXPECT_GT(under, 5);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(cachedRenderState(), 0xa04u);
}

// A profiler whose first section ran this frame, with its history filled.
struct OverlayFixture {
    Profiler p{32, 350};
    OverlayFixture() {
        p.sections[0].name = "Frame";
        p.sections[0].calls = 1;
        p.sections[0].time = 0.004f;
        for (float &v : p.sections[0].history)
            v = 0.004f;
    }
};

TEST(ProfilerOverlay, DrawsTheBaseLineAndAMarkerThatAClickColours) {
    OverlayFixture f;
    Engine &e = sharedEngine();
    profilerGraphScale = 50;
    Canvas plain;
    drawProfiler(e, f.p);
    plain.read();
    // The base line at y = 0.95, light grey, from 0.02 to 0.98.
    const int baseY = static_cast<int>(0.95f * kH);
    int grey = 0;
    for (int x = static_cast<int>(0.03f * kW); x < static_cast<int>(0.97f * kW); ++x) {
        bool lit = false;
        for (int y = baseY - 1; y <= baseY + 1; ++y)
            lit |= std::abs(plain.at(x, y)[0] - 191) < 8;
        grey += lit;
    }
    EXPECT_GT(grey, 0.9f * 0.94f * kW);
    // The marker of the first row, grey while unselected (its index is drawn over its middle).
    Vec4 tri[3];
    overlayMarker(overlayRows(f.p).at(0), tri);
    int mx = static_cast<int>((tri[0].x + 0.004f) * kW), my = static_cast<int>(tri[0].y * kH + 2);
    const uint8_t *m = plain.at(mx, my);
    EXPECT_NEAR(m[0], 64, 4);
    EXPECT_NEAR(m[1], 64, 4);

    ASSERT_EQ(profilerHitTest(f.p, 0.025f, 0.025f), 0);
    EXPECT_EQ(f.p.sections[0].graph, 1);
    Canvas selected;
    drawProfiler(e, f.p);
    selected.read();
    const uint8_t *s = selected.at(mx, my);
    EXPECT_GT(s[0], 200); // hue 0: red
    EXPECT_LT(s[1], 100);
    // Its history line: 0.004 s at scale ~50 lies 0.2 above the base line.
    const int graphY = static_cast<int>((0.95f - 0.004f * profilerGraphScale) * kH);
    int red = 0;
    for (int x = static_cast<int>(0.3f * kW); x < static_cast<int>(0.7f * kW); ++x) {
        bool lit = false;
        for (int y = graphY - 2; y <= graphY + 2; ++y)
            lit |= selected.at(x, y)[0] > 200 && selected.at(x, y)[1] < 100;
        red += lit;
    }
    EXPECT_GT(red, 0.9f * 0.4f * kW);
}

} // namespace
