// Shell rules that need no window: the render-resolution list and the file name of a queued
// level (the profiler's sections and scopes are in profiler_test.cpp).
#include "app/globals.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/shell_settings.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    EXPECT_EQ(std::string(shell.levelPath.view()), "c.phd");
    EXPECT_EQ(shell.levelTitle, "c.phd") << "no separator: the whole path";
    queueLevel("C:\\games\\b.tr2");
    EXPECT_EQ(shell.levelTitle, "b.tr2");
    queueLevel("/home/u/levels/x.trc");
    EXPECT_EQ(shell.levelTitle, "x.trc");
    shell.levelPath = "";
}
