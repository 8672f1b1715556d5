// The title bar composed on the CPU must give the pixels the blended labels and the line loops
// gave when they were drawn.
#include "app/title_strip.h"
#include "engine/glyph_raster.h"

#include <gtest/gtest.h>

namespace {
constexpr int kWidth = 40, kHeight = 25;
constexpr uint8_t kGrey = 0x5B, kSilver = 0xC0;

uint8_t at(const std::vector<uint8_t> &pixels, int x, int y) {
    return pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
}

TEST(TitleStrip, BlendsCaptionsOverTheGreyAsTheRasteriserDid) {
    // One row of coverage values: none, full, and the in-betweens whose rounding matters.
    CoverageImage caption;
    caption.width = 5, caption.height = 1;
    caption.coverage = {0, 255, 128, 1, 254};
    const StripCaption captions[1] = {{&caption, 2, 3, 5}};
    const std::vector<uint8_t> pixels = composeTitleStrip(kWidth, kHeight, captions, 1, {30, 6, 8, 8, false});
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
    // 0xC0 * a / 255 + 0x5B * (255 - a) / 255, each product rounded.
    const uint8_t expected[5] = {kGrey, kSilver, 0x8D, 0x5C, 0xBF};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(pixels, 2 + i, 3), expected[i]) << "coverage " << int(caption.coverage[i]);
    EXPECT_EQ(at(pixels, 0, 0), kGrey);
    EXPECT_EQ(pixels[3], 255); // opaque
}

TEST(TitleStrip, CutsCaptionsAtTheirRoomAndTheStripsEdges) {
    CoverageImage caption;
    caption.width = 6, caption.height = 2;
    caption.coverage.assign(12, 255);
    // Cut to three columns, and one placed past the right edge.
    const StripCaption captions[2] = {{&caption, 1, 1, 3}, {&caption, kWidth - 2, 1, 6}};
    const std::vector<uint8_t> pixels = composeTitleStrip(kWidth, kHeight, captions, 2, {20, 6, 8, 8, false});
    EXPECT_EQ(at(pixels, 3, 2), kSilver);
    EXPECT_EQ(at(pixels, 4, 2), kGrey);
    EXPECT_EQ(at(pixels, kWidth - 1, 1), kSilver);
}

TEST(TitleStrip, DrawsTheMaximiseBoxesOutlines) {
    struct Case {
        bool maximised;
        int x, y;
        uint8_t grey;
    } cases[] = {
        {false, 10, 6, kSilver},                          // corner
        {false, 21, 17, kSilver},                         // far corner: the last pixel inside the box
        {false, 15, 7, kSilver},                          // the thicker top
        {false, 15, 8, kGrey},                            // inside
        {false, 22, 6, kGrey},                            // past the box
        {true, 13, 6, kSilver},                           // the back square starts three pixels right
        {true, 10, 6, kGrey},     {true, 10, 9, kSilver}, // the front square three pixels down
        {true, 12, 7, kGrey},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> pixels =
            composeTitleStrip(kWidth, kHeight, nullptr, 0, {10, 6, 12, 12, c.maximised});
        EXPECT_EQ(at(pixels, c.x, c.y), c.grey) << (c.maximised ? "maximised " : "") << c.x << "," << c.y;
    }
}
} // namespace
