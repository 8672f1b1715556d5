// Fitting status lines and labels: long text gets a size that fits, short text keeps its size.
#include <gtest/gtest.h>

#include "app/text_fit.h"
#include "engine/font.h"

namespace {

// Every character as wide as an "A": a text of n characters is 2 n / size wide.
float monospace(const std::string &text, float size) {
    float widest = 0, line = 0;
    for (char c : text) {
        line = c == '\n' ? 0 : line + 2 / size;
        widest = std::max(widest, line);
    }
    return widest;
}

TEST(TextFit, LongTextShrinksShortKeepsItsSize) {
    struct Case {
        int characters;
        float size, available;
        float expected;
    } cases[] = {
        {10, 65, 0.975f, 65},                         // 0.31 wide: fits
        {31, 65, 0.975f, 65},                         // 0.954: just fits
        {40, 65, 0.975f, 65 * (80 / 65.0f) / 0.975f}, // too wide: the size at which it fits
        {0, 65, 0.975f, 65},
    };
    for (const Case &c : cases) {
        std::string text(static_cast<size_t>(c.characters), 'A');
        float size = fittedTextSize(c.size, monospace(text, c.size), c.available);
        EXPECT_NEAR(size, c.expected, 1e-3) << c.characters;
        EXPECT_LE(monospace(text, size), c.available + 1e-5f) << c.characters;
    }
}

TEST(TextFit, MessagesShowWhole) {
    const std::string refusal =
        "Unknown File type - must be a non encrypted .PHD  .TUB  .TR2  .TR4  or  .TRC file!";
    struct Case {
        std::string text;
        bool twoLines;
    } cases[] = {
        {"SSAO on", false},
        {"Render resolution 1280 720", false},
        {std::string(36, 'x') + " " + std::string(4, 'y'), false}, // a little too wide: smaller
        {refusal, true},                                           // far too wide: two lines
        {std::string(200, 'z'), false},                            // no blank to break at
    };
    for (const Case &c : cases) {
        MessageFit fit = fitMessage(c.text, 65, 0.975f, monospace);
        EXPECT_EQ(fit.text.find('\n') != std::string::npos, c.twoLines) << c.text;
        EXPECT_LE(monospace(fit.text, fit.size), 0.975f + 1e-5f) << c.text;
        EXPECT_GE(fit.size, 65) << c.text;
        if (monospace(c.text, 65) <= 0.975f) {
            EXPECT_EQ(fit.size, 65) << c.text;
        }
    }
}

TEST(TextFit, RowsKeepApartAndTheFontMeasures) {
    // Line height 2 aspect / size: 65 at 16:9 is 0.055 high, too tall for rows 0.02 apart.
    EXPECT_NEAR(sizeForRowHeight(65, 16 / 9.0f, 0.02f), 100 * 16 / 9.0f, 1e-3);
    EXPECT_EQ(sizeForRowHeight(200, 16 / 9.0f, 0.02f), 200);

    FontAtlas font;
    font.glyphs['A'] = {0, 0, 0.02f, 0};
    font.glyphs['i'] = {0.1f, 0, 0.11f, 0};
    EXPECT_NEAR(flatTextWidth(font, "AA", 50), 2 * 2 / 50.0f, 1e-6);
    EXPECT_NEAR(flatTextWidth(font, "Ai\nAAA", 50), 3 * 2 / 50.0f, 1e-6);
    EXPECT_NEAR(flatTextWidth(font, "ii", 100), 2 * 1 / 100.0f, 1e-6);
}

} // namespace
