// Shell rules that need no window: the render-resolution list, the file name of a queued level
// and the profiler's sections and scopes.
#include "app/globals.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "engine/engine.h"
#include "engine/profiler.h"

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
    EXPECT_EQ(std::string(levelPath.view()), "c.phd");
    EXPECT_EQ(levelTitle, "c.phd") << "no separator: the whole path";
    queueLevel("C:\\games\\b.tr2");
    EXPECT_EQ(levelTitle, "b.tr2");
    queueLevel("/home/u/levels/x.trc");
    EXPECT_EQ(levelTitle, "x.trc");
    levelPath = "";
}

TEST(Profiler, SectionsAreClaimedByAddressAndThe33rdGetsNone) {
    Profiler p(32, 350);
    static char names[33][8];
    for (int i = 0; i < 33; ++i)
        std::snprintf(names[i], sizeof names[i], "s%d", i);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(registerSection(p, names[i]), i);
    EXPECT_EQ(registerSection(p, names[32]), -1);
    EXPECT_EQ(registerSection(p, names[5]), 5) << "same pointer, same section";
    static char twin[8] = "s5";
    Profiler q;
    EXPECT_EQ(registerSection(q, names[5]), 0);
    EXPECT_EQ(registerSection(q, twin), 1) << "equal letters at another address: another section";
}

TEST(Profiler, ScopesAccumulatePerFrameAndFeedTheHistory) {
    Profiler p(32, 3);
    static const char name[] = "Work";
    const int32_t index = registerSection(p, name);
    const int32_t none = -1;
    profilerFrameStart(p);
    for (int i = 0; i < 2; ++i) {
        ProfileScope outer(p, index);
        ProfileScope ignored(p, none); // nests, but reports nowhere
        EXPECT_EQ(p.depth, 2);
    }
    EXPECT_EQ(p.depth, 0);
    EXPECT_EQ(p.sections[index].calls, 2);
    EXPECT_EQ(p.sections[index].depth, 0);
    EXPECT_GE(p.sections[index].time, 0.0f);
    const float frameTime = p.sections[index].time;
    for (int frame = 0; frame < 3; ++frame)
        profilerFrameEnd(p);
    EXPECT_EQ(p.historyIndex, 0) << "ring of three";
    EXPECT_EQ(p.sections[index].history[2], frameTime);
    profilerFrameStart(p);
    EXPECT_EQ(p.sections[index].calls, 0);
    EXPECT_EQ(p.sections[index].time, 0.0f);
}
