// Profiler sections and scopes, the history ring, the overlay's scale and rows, the marker hit
// test and the frame-time rule.
#include "app/profiler_overlay.h"
#include "engine/engine.h"
#include "engine/profiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

void busy() {
    // A little real time for a scope to measure (never asserted against a duration).
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

TEST(Profiler, SectionsAreIdentifiedByTheNamePointerAndTheThirtyThirdGetsNone) {
    Profiler p;
    static char names[33][8];
    for (int i = 0; i < 32; ++i) {
        std::snprintf(names[i], sizeof names[i], "s%d", i);
        EXPECT_EQ(registerSection(p, names[i]), i);
    }
    EXPECT_EQ(registerSection(p, names[5]), 5); // the same call site again
    std::snprintf(names[32], sizeof names[32], "s%d", 0);
    EXPECT_EQ(registerSection(p, names[32]), -1); // equal letters, another text: a 33rd name
    // With room left, equal letters at another address claim a section of their own.
    Profiler q;
    EXPECT_EQ(registerSection(q, names[5]), 0);
    static char twin[8] = "s5";
    EXPECT_EQ(registerSection(q, twin), 1);

    // A scope of the refused name times nothing but keeps the nesting depth straight.
    const int32_t none = -1;
    {
        ProfileScope scope(p, none);
        EXPECT_EQ(p.depth, 1);
    }
    EXPECT_EQ(p.depth, 0);
    for (const ProfileSection &s : p.sections)
        EXPECT_EQ(s.calls, 0);
}

TEST(Profiler, TwoScopesInOneFrameAddUpAndNestedScopesRecordTheirDepth) {
    Profiler p;
    const int32_t outer = registerSection(p, "Outer"), inner = registerSection(p, "Inner");
    profilerFrameStart(p);
    float elapsed[2];
    {
        ProfileScope o(p, outer);
        for (float &e : elapsed) {
            ProfileScope i(p, inner);
            EXPECT_EQ(p.depth, 2);
            busy();
            i.close();
            e = i.elapsed;
        }
    }
    EXPECT_EQ(p.depth, 0);
    const ProfileSection &in = p.sections[static_cast<size_t>(inner)];
    EXPECT_EQ(in.calls, 2);
    EXPECT_FLOAT_EQ(in.time, elapsed[0] + elapsed[1]);
    EXPECT_GT(in.time, 0.0f);
    EXPECT_EQ(in.depth, 1);
    EXPECT_EQ(p.sections[static_cast<size_t>(outer)].depth, 0);
    EXPECT_EQ(p.sections[static_cast<size_t>(outer)].calls, 1);
    EXPECT_GE(p.sections[static_cast<size_t>(outer)].time, in.time);

    profilerFrameStart(p); // the next frame starts from zero
    EXPECT_EQ(in.calls, 0);
    EXPECT_EQ(in.time, 0.0f);
}

TEST(Profiler, HistoryKeepsTheLast350FramesOrAsManyAsItIsMadeForAndWraps) {
    Profiler p;
    ProfileSection &s = p.sections[0];
    s.name = "Frame";
    for (int frame = 0; frame < 352; ++frame) {
        profilerFrameStart(p);
        s.time = static_cast<float>(frame);
        profilerFrameEnd(p);
    }
    EXPECT_EQ(p.historyIndex, 2);
    EXPECT_EQ(s.history[0], 350.0f); // frames 350 and 351 overwrote the oldest two
    EXPECT_EQ(s.history[1], 351.0f);
    EXPECT_EQ(s.history[2], 2.0f);
    EXPECT_EQ(s.history[349], 349.0f);

    Profiler three(32, 3);
    for (int frame = 0; frame < 3; ++frame)
        profilerFrameEnd(three);
    EXPECT_EQ(three.historyIndex, 0);
}

TEST(ProfilerOverlay, TargetScaleHalvesForEachThresholdThePeakExceeds) {
    const struct {
        float peak, scale;
    } cases[] = {
        {0, 50},        {1.0f / 60, 50}, {0.017f, 25},     {1.0f / 30 + 1e-4f, 12.5f},
        {0.07f, 6.25f}, {0.15f, 3.125f}, {0.34f, 1.5625f}, {5.0f, 1.5625f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(overlayTargetScale(c.peak), c.scale) << c.peak;

    // Only shown sections count toward the peak.
    Profiler p;
    p.sections[0].name = "Shown";
    p.sections[0].calls = 1;
    p.sections[0].history[7] = 0.02f;
    p.sections[1].name = "Idle"; // no call this frame
    p.sections[1].history[3] = 0.5f;
    EXPECT_EQ(overlayPeak(p), 0.02f);
}

// Sections 0 (not called this frame), 1 (depth 0) and 2 (depth 1) with names.
std::unique_ptr<Profiler> threeSections() {
    auto p = std::make_unique<Profiler>();
    const char *names[3] = {"Idle", "Loop", "Inner"};
    for (int i = 0; i < 3; ++i)
        p->sections[static_cast<size_t>(i)].name = names[i];
    p->sections[1].calls = 1;
    p->sections[2].calls = 3;
    p->sections[2].depth = 1;
    return p;
}

TEST(ProfilerOverlay, RowsSkipIdleSectionsAndIndentByDepth) {
    auto p = threeSections();
    std::vector<OverlayRow> rows = overlayRows(*p);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].section, 1);
    EXPECT_FLOAT_EQ(rows[0].x, 0.02f);
    EXPECT_FLOAT_EQ(rows[0].y, 0.015f);
    EXPECT_EQ(rows[1].section, 2);
    EXPECT_FLOAT_EQ(rows[1].x, 0.0325f);
    EXPECT_FLOAT_EQ(rows[1].y, 0.035f);
}

TEST(ProfilerOverlay, ClickOnTheFirstMarkerFlipsThatSectionOnly) {
    auto p = threeSections();
    // The first shown marker spans x 0.02 to 0.04 and y 0.016 to 0.034.
    const struct {
        float x, y;
        int32_t hit;
    } clicks[] = {
        {0.021f, 0.025f, 1},  {0.035f, 0.025f, 1},  {0.022f, 0.0175f, 1}, {0.022f, 0.0325f, 1},
        {0.019f, 0.025f, -1}, {0.041f, 0.025f, -1}, {0.03f, 0.016f, -1},  {0.03f, 0.034f, -1},
        {0.034f, 0.045f, 2}, // the second row, indented by its depth
        {0.5f, 0.5f, -1},
    };
    for (const auto &c : clicks) {
        auto fresh = threeSections();
        EXPECT_EQ(profilerHitTest(*fresh, c.x, c.y), c.hit) << c.x << ", " << c.y;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fresh->sections[static_cast<size_t>(i)].graph, i == c.hit ? 1 : 0);
    }
    // A second click deselects.
    EXPECT_EQ(profilerHitTest(*p, 0.025f, 0.025f), 1);
    EXPECT_EQ(profilerHitTest(*p, 0.025f, 0.025f), 1);
    EXPECT_EQ(p->sections[1].graph, 0);
}

TEST(ProfilerOverlay, ClicksAreIgnoredWhileTheOverlayIsOff) {
    auto engine = std::make_unique<Engine>();
    const int32_t index = registerSection(profiler, "ClickTarget");
    ASSERT_NE(index, -1);
    ProfileSection &s = profiler.sections[static_cast<size_t>(index)];
    const uint8_t before = s.graph;
    s.calls = 1;
    // Whatever row it lands in, a click far from every marker never selects.
    EXPECT_EQ(profilerOverlayClick(*engine, 0.5f, 0.9f), -1);
    std::vector<OverlayRow> rows = overlayRows(profiler);
    for (const OverlayRow &row : rows) {
        if (row.section != index) continue;
        engine->profilerOverlay = 0;
        EXPECT_EQ(profilerOverlayClick(*engine, row.x + 0.005f, row.y + 0.01f), -1);
        EXPECT_EQ(s.graph, before);
        engine->profilerOverlay = 1;
        EXPECT_EQ(profilerOverlayClick(*engine, row.x + 0.005f, row.y + 0.01f), index);
        EXPECT_NE(s.graph, before);
    }
    s.graph = before;
    s.calls = 0;
}

TEST(FrameTiming, FrameTimeComesFromTicksAndZeroTicksCountAsOneSecond) {
    EXPECT_EQ(frameTimeFromTicks(0, 1e9), 1.0f);
    EXPECT_FLOAT_EQ(frameTimeFromTicks(16666667, 1e9), 0.016666667f);
    EXPECT_FLOAT_EQ(frameTimeFromTicks(1, 1e9), 1e-9f); // tiny but not zero: kept
    EXPECT_EQ(frameTimeFromTicks(100, 0), 1.0f);        // no counter: never a division by zero
}

} // namespace
