// Shell rules that need no window: the pressed rule of the key tables, the render-resolution
// list and the file name of a queued level (the profiler's sections and scopes are in
// profiler_test.cpp).
#include "app/globals.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ShellKeys, PressedIsTrueForExactlyOneSnapshotPerPress) {
    uint8_t now[256] = {}, previous[256] = {}, pressed[256] = {};
    // Snapshot values as the keyboard reports them: 0x80/0x81 down, 0/1 up (bit 0 is a toggle).
    const uint8_t sequence[] = {0x00, 0x80, 0x80, 0x01, 0x81, 0x00, 0x81};
    const bool expected[] = {false, true, false, false, true, false, true};
    for (size_t i = 0; i < sizeof sequence; ++i) {
        now['A'] = sequence[i];
        updatePressedKeys(now, previous, pressed);
        EXPECT_EQ(pressed['A'] != 0, expected[i]) << "snapshot " << i;
    }
    // Key 255 is outside the edge table.
    std::memset(previous, 0, sizeof previous);
    now[255] = 0x80;
    updatePressedKeys(now, previous, pressed);
    EXPECT_EQ(pressed[255], 0);
}

TEST(ShellKeys, EngineSnapshotPairUsesTheSameRule) {
    static Engine engine; // large: keep it off the stack
    std::memset(engine.keys, 0, 256);
    std::memset(engine.previousKeys, 0, 256);
    engine.keys[0x71] = 0x80;
    EXPECT_TRUE(engineKeyDown(engine, 0x71));
    EXPECT_TRUE(engineKeyPressed(engine, 0x71));
    copyKeySnapshot(engine);
    EXPECT_TRUE(engineKeyDown(engine, 0x71));
    EXPECT_FALSE(engineKeyPressed(engine, 0x71)) << "the frame after the copy";
    engine.keys[0x71] = 5;
    EXPECT_FALSE(engineKeyDown(engine, 0x71)) << "down means above 5";
}

TEST(RenderResolution, KeysWrapAtBothEnds) {
    EXPECT_EQ(stepResolutionIndex(0, -1), 7);
    EXPECT_EQ(stepResolutionIndex(7, 1), 0);
    EXPECT_EQ(stepResolutionIndex(4, 1), 5);
    EXPECT_EQ(kRenderResolutions[7].width, 1280);
    EXPECT_EQ(kRenderResolutions[7].height, 720);
    EXPECT_EQ(kRenderResolutions[0].width, 40);
    EXPECT_EQ(kRenderResolutions[4].width, 640);
}

TEST(QueuedLevel, LastPathWinsAndTitleIsItsFileName) {
    const char *paths[] = {"levels/a.tr4", "C:\\games\\b.tr2", "c.phd"};
    for (const char *p : paths)
        queueLevel(p);
    EXPECT_EQ(std::string(levelPath.view()), "c.phd");
    EXPECT_EQ(levelTitle, "c.phd") << "no separator: the whole path";
    queueLevel("C:\\games\\b.tr2");
    EXPECT_EQ(levelTitle, "b.tr2");
    queueLevel("/home/u/levels/x.trc");
    EXPECT_EQ(levelTitle, "x.trc");
    levelPath = "";
}
