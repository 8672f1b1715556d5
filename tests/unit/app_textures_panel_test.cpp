// The texture browser's geometry: a rectangle's corners on its page from its atlas coordinates,
// and which texels it covers.
#include "app/panels/explorer_table.h"
#include "app/panels/textures_panel.h"
#include "level/level.h"

#include <gtest/gtest.h>

namespace {
// A rectangle on `page` with page-texel corners as given (atlas coordinates as a load makes them).
TextureRect rectOnPage(int page, std::initializer_list<std::pair<float, float>> corners) {
    TextureRect r;
    r.tile = static_cast<uint16_t>(page);
    int i = 0;
    for (auto [x, y] : corners) {
        r.corners[i].xPixel = static_cast<uint8_t>(x), r.corners[i].yPixel = static_cast<uint8_t>(y);
        r.corners[i].xCoordinate = r.corners[i].yCoordinate = 1; // not a triangle's empty corner
        r.corners[i].u = (x / 256.0f + static_cast<float>(page % 16)) / 16.0f;
        r.corners[i].v = (y / 256.0f + static_cast<float>(page / 16)) / 8.0f;
        ++i;
    }
    return r;
}
} // namespace

TEST(TexturesPanel, ARectangleLiesWhereItsAtlasCoordinatesPutIt) {
    const PageQuad q = pageQuadOf(rectOnPage(19, {{64, 32}, {128, 32}, {128, 96}, {64, 96}}));
    EXPECT_EQ(q.page, 19);
    ASSERT_EQ(q.corners, 4);
    EXPECT_NEAR(q.x[1], 128, 0.01);
    EXPECT_NEAR(q.y[2], 96, 0.01);
    // A triangle's record leaves the fourth corner empty.
    TextureRect t = rectOnPage(0, {{0, 0}, {64, 0}, {0, 64}});
    EXPECT_EQ(pageQuadOf(t).corners, 3);
}

TEST(TexturesPanel, ATexelIsCoveredInsideTheOutlineOfItsPage) {
    const PageQuad square = pageQuadOf(rectOnPage(2, {{64, 32}, {128, 32}, {128, 96}, {64, 96}}));
    const PageQuad triangle = pageQuadOf(rectOnPage(2, {{0, 0}, {64, 0}, {0, 64}}));
    const PageQuad line = pageQuadOf(rectOnPage(2, {{10, 10}, {10, 10}, {10, 50}, {10, 50}}));
    struct Case {
        const PageQuad &quad;
        int page, x, y;
        bool covered;
    } cases[] = {
        {square, 2, 64, 32, true},  {square, 2, 127, 95, true},   {square, 2, 128, 50, false},
        {square, 2, 63, 50, false}, {square, 3, 80, 50, false},   // the same place on another page
        {triangle, 2, 5, 5, true},  {triangle, 2, 40, 40, false}, // beyond the slanted edge
        {line, 2, 10, 30, true},    {line, 2, 12, 30, false},     // a rectangle thinner than a texel
    };
    for (const Case &c : cases)
        EXPECT_EQ(quadCoversTexel(c.quad, c.page, c.x, c.y), c.covered)
            << c.page << ": " << c.x << ", " << c.y;
}

TEST(TexturesPanel, TheTexelsRectanglesAreListedInTableOrderUpToALimit) {
    Level level;
    for (int i = 0; i < 5; ++i)
        level.textureRects.append(rectOnPage(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    level.textureRects.append(rectOnPage(1, {{200, 200}, {250, 200}, {250, 250}, {200, 250}}));
    size_t total = 0;
    EXPECT_EQ(textureRectsAt(level, 1, 50, 50, 3, total), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(textureRectsAt(level, 1, 210, 210, 10, total), (std::vector<int32_t>{5}));
    EXPECT_TRUE(textureRectsAt(level, 0, 50, 50, 10, total).empty());
}

TEST(TexturesPanel, TheExplorersSearchAsksForAnObjectTextureByIndex) {
    struct Case {
        const char *search;
        int32_t rect;
    } cases[] = {
        {"texture 12", 12},
        {"TEX 0", 0},
        {"rect #7", 7},
        {"  rectangle   30 ", 30},
        {"texture", -1},
        {"texture x", -1},
        {"texture 1 2", -1},
        {"12", -1}, // a plain number is a row search
        {"room 3", -1},
        {"texture -1", -1},
        {"texture 9999999999", -1}, // no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(textureRectQuery(c.search), c.rect) << c.search;
}
