// The idle window's sleep: how long it may wait and how the frame-counted timers catch up.
#include "app/idle_wait.h"
#include "app/shell_settings.h"

#include <gtest/gtest.h>

TEST(IdleWait, WaitsUntilTheNextTimerOrTheCap) {
    struct Case {
        int32_t due;
        int fps;
        int cap;
        int expected;
    } cases[] = {
        {-1, 60, 500, 500}, // nothing due: the cap
        {0, 60, 500, 0},    // due now: no wait
        {6, 60, 500, 100},  // six frames at 60 fps
        {7, 60, 500, 116},  // rounded down, so the timer is never overslept
        {120, 60, 500, 500}, {3, 30, 500, 100}, {6, 0, 500, 100}, // no rate: 60 fps
    };
    for (const Case &c : cases)
        EXPECT_EQ(idleWaitMs(c.due, c.fps, c.cap), c.expected) << c.due << " frames at " << c.fps;
}

TEST(IdleWait, OnlyARunningMessageIsDue) {
    ShellSettings settings;
    settings.messageTimer.store(0);
    EXPECT_EQ(framesUntilDue(settings), -1);
    settings.messageTimer.store(45);
    EXPECT_EQ(framesUntilDue(settings), 45);
}

TEST(IdleWait, TimersCatchUpByTheFramesSlept) {
    EXPECT_EQ(framesIn(0.5, 60), 30);
    EXPECT_EQ(framesIn(0.016, 60), 0);
    EXPECT_EQ(framesIn(-1, 60), 0);

    ShellSettings settings;
    settings.messageTimer.store(120);
    catchUpTimers(settings, 30);
    EXPECT_EQ(settings.messageTimer.load(), 90);
    catchUpTimers(settings, 1000); // a long sleep ends the message, never below zero
    EXPECT_EQ(settings.messageTimer.load(), 0);
    catchUpTimers(settings, 5);
    EXPECT_EQ(settings.messageTimer.load(), 0);
}
