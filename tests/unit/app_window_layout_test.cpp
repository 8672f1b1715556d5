// The window's remembered place as its file holds it, and the overlay laid out for the window's
// actual size: the foot's lines, the help panel and the side lists' columns at several sizes.
#include <gtest/gtest.h>

#include "app/hud.h"
#include "app/text_fit.h"
#include "app/window_place.h"
#include "render/debug_overlay.h"

#include <cmath>

namespace {

TEST(WindowPlace, RoundTripsThroughItsText) {
    const WindowPlace cases[] = {
        {100, 80, 1000, 600, false, false},
        {-1200, 0, 1920, 1080, true, false},
        {0, 0, kMinimumWindowWidth, kMinimumWindowHeight, false, true},
    };
    for (const WindowPlace &p : cases) {
        WindowPlace read;
        ASSERT_TRUE(parseWindowPlace(formatWindowPlace(p), read)) << formatWindowPlace(p);
        EXPECT_EQ(read.left, p.left);
        EXPECT_EQ(read.top, p.top);
        EXPECT_EQ(read.width, p.width);
        EXPECT_EQ(read.height, p.height);
        EXPECT_EQ(read.maximised, p.maximised);
        EXPECT_EQ(read.fullScreen, p.fullScreen);
    }
}

TEST(WindowPlace, RefusesAFileThatIsNotWhole) {
    const std::string good = "left 10\ntop 20\nwidth 800\nheight 500\nmaximised 0\nfull-screen 0\n";
    WindowPlace place;
    ASSERT_TRUE(parseWindowPlace(good, place));
    ASSERT_TRUE(parseWindowPlace("# written by vantolex\n" + good + "colour blue\n", place))
        << "unknown lines";
    const char *const bad[] = {
        "",
        "left 10\ntop 20\nwidth 800\nheight 500\nmaximised 0\n",                  // a value missing
        "left 10\ntop 20\nwidth 800\nheight 50\nmaximised 0\nfull-screen 0\n",    // too small
        "left 10\ntop 20\nwidth 99999\nheight 500\nmaximised 0\nfull-screen 0\n", // too large
        "left 10\ntop 20\nwidth 800\nheight 500\nmaximised 2\nfull-screen 0\n",   // no flag
        "left 1e3\ntop 20\nwidth 800\nheight 500\nmaximised 0\nfull-screen 0\n",  // no whole number
        "left 10\ntop 20\nwidth 800px\nheight 500\nmaximised 0\nfull-screen 0\n",
        "left \ntop 20\nwidth 800\nheight 500\nmaximised 0\nfull-screen 0\n",
        "left 99999999999999999999\ntop 20\nwidth 800\nheight 500\nmaximised 0\nfull-screen 0\n",
    };
    for (const char *text : bad) {
        WindowPlace untouched{1, 2, 640, 480, true, false};
        EXPECT_FALSE(parseWindowPlace(text, untouched)) << text;
        EXPECT_EQ(untouched.left, 1) << "a refused file leaves the place as it was";
        EXPECT_EQ(untouched.width, 640);
    }
}

// Every character as wide as an "A": a text of n characters is 2 n / size wide.
float monospace(const std::string &text, float size) {
    float widest = 0, line = 0;
    for (char c : text) {
        line = c == '\n' ? 0 : line + 2 / size;
        widest = std::max(widest, line);
    }
    return widest;
}

struct ViewSize {
    int width, height;
};
// The 3D view below the title bar of windows of 1280 x 745, 1000 x 600, 1920 x 1080 (and
// maximised on such a screen), the smallest window, and a wide low one.
const ViewSize kViews[] = {{1280, 720}, {1000, 575}, {1920, 1055}, {1920, 1175},
                           {320, 175},  {2560, 400}, {600, 900}};

TEST(OverlayLayout, TheFootsLinesAreWholeInsideTheViewAtEverySize) {
    const std::string refusal =
        "Unknown File type - must be a non encrypted .PHD  .TUB  .TR2  .TR4  or  .TRC file!";
    const std::string loading = "Loading a rather long level name, with commas and all.tr4";
    for (const ViewSize &v : kViews) {
        const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
        for (float width : {1 - 2 * kFootMargin, 0.6f}) {
            SCOPED_TRACE(testing::Message() << v.width << " x " << v.height << ", width " << width);
            const FootLayout foot = layoutFoot(loading, refusal, aspect, width, monospace);
            const float loadingHeight = fittedHeight(foot.loading, aspect);
            const float statusHeight = fittedHeight(foot.status, aspect);
            EXPECT_LE(monospace(foot.loading.text, foot.loading.size), width + 1e-5f);
            EXPECT_LE(monospace(foot.status.text, foot.status.size), width + 1e-5f);
            EXPECT_LE(foot.loadingY + loadingHeight, 1.0f) << "the loading line ends inside the view";
            EXPECT_LE(foot.statusY + statusHeight, foot.loadingY + 1e-5f) << "the status line sits above it";
            EXPECT_FLOAT_EQ(foot.top, foot.statusY);
            // Letters keep to a readable share of the view: no line taller than a twelfth of it,
            // and the two lines leave most of the picture free.
            EXPECT_LE(2 * aspect / foot.status.size, 1.0f / 12 + 1e-5f);
            EXPECT_GT(foot.top, 0.45f);
        }
        // Without a loading line the status line goes to the bottom; without either, nothing.
        const FootLayout alone = layoutFoot("", "Bloom on", aspect, 0.9f, monospace);
        EXPECT_TRUE(alone.loading.text.empty());
        EXPECT_NEAR(alone.statusY + fittedHeight(alone.status, aspect), 1 - kFootMargin / 2, 1e-5f);
        EXPECT_FLOAT_EQ(layoutFoot("", "", aspect, 0.9f, monospace).top, 1 - kFootMargin / 2);
    }
}

TEST(OverlayLayout, TheHelpPanelKeepsItsShapeAndSlidesOutBelow) {
    for (const ViewSize &v : kViews) {
        SCOPED_TRACE(testing::Message() << v.width << " x " << v.height);
        const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
        const HelpPanelPlace in = helpPanelPlace(aspect, 0);
        const float pixelsWide = (in.right - in.left) * static_cast<float>(v.width);
        const float pixelsHigh = (in.bottom - in.top) * static_cast<float>(v.height);
        // 0.25 of a 16:9 view's width by 0.1 of its height: 2.22 times as wide as high.
        EXPECT_NEAR(pixelsWide / pixelsHigh, 0.25f * 16 / 9 / 0.1f / 2, 1e-3f);
        EXPECT_NEAR(in.top, 0.875f, 1e-5f);
        EXPECT_NEAR(in.bottom, 0.975f, 1e-5f);
        EXPECT_GE(in.left, 0.0f);
        EXPECT_LE(in.right, 1.0f);
        EXPECT_GE(helpPanelPlace(aspect, 1).top, 1.0f) << "slid out, it is below the view";
    }
    const HelpPanelPlace wide = helpPanelPlace(16.0f / 9, 0);
    EXPECT_NEAR(wide.left, 0.7125f, 1e-5f); // 0.55 - 0.125 in device units
    EXPECT_NEAR(wide.right, 0.8375f, 1e-5f);
}

TEST(OverlayLayout, EachSideListKeepsToItsColumnInsideThePicture) {
    for (const ViewSize &v : kViews) {
        // In edit mode (side distance 850) and while the lists slide out (1350).
        for (float distance : {850.0f, 1100.0f, 1350.0f}) {
            SCOPED_TRACE(testing::Message() << v.width << " x " << v.height << ", distance " << distance);
            const float top = 0.1f, bottom = 0.85f;
            ClipBox right, left;
            const bool rightShows = sideListColumn(distance, top, bottom, v.width, v.height, right);
            const bool leftShows = sideListColumn(-distance, top, bottom, v.width, v.height, left);
            EXPECT_EQ(rightShows, leftShows) << "the two lists mirror each other";
            if (!rightShows) {
                EXPECT_GT(distance, 1024.0f) << "in edit mode both lists show";
                continue;
            }
            for (const ClipBox &b : {right, left}) {
                EXPECT_GE(b.x, 0);
                EXPECT_LE(b.x + b.width, v.width);
                // Rows counted from the bottom: above the foot, below the cinema bar.
                EXPECT_EQ(b.y, static_cast<int>(std::lround((1 - bottom) * static_cast<float>(v.height))));
                EXPECT_EQ(b.y + b.height,
                          static_cast<int>(std::lround((1 - top) * static_cast<float>(v.height))));
                // A column, not the view: under a quarter of its width.
                EXPECT_LT(b.width, v.width / 4);
            }
            EXPECT_GT(right.x, v.width / 2);
            EXPECT_LT(left.x + left.width, v.width / 2);
        }
    }
    ClipBox box;
    EXPECT_FALSE(sideListColumn(850, 0.5f, 0.5f, 1280, 720, box)) << "no rows left: nothing to draw";
}

} // namespace
