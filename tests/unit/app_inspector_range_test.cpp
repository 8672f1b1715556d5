// A double click on the view shows or hides the SSAO panel and reads the inspector's slider bound
// from the animation table.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/main_window.h"
#include "level/level.h"

TEST(InspectorRange, OnViewDoubleClickSetsTheSliderBound) {
    // The shell's panels are shared: they are left as they were found.
    struct Restore {
        SsaoPanel ssao = gPanels.ssao;
        int lastAnimation = gPanels.inspector.lastAnimation;
        ~Restore() { gPanels.ssao = ssao, gPanels.inspector.lastAnimation = lastAnimation; }
    } restore;
    Level level;
    for (int i = 0; i < 7; ++i)
        level.animations.append(Animation{});
    level.levelReady = 1;
    MainWindow window;
    window.level = &level;
    gPanels.inspector.lastAnimation = 0;
    gPanels.ssao.visible = false;

    onViewDoubleClick(window);
    EXPECT_EQ(gPanels.inspector.lastAnimation, 6);
    EXPECT_TRUE(gPanels.ssao.visible);

    level.animations.append(Animation{}); // one more entry moves the bound up
    onViewDoubleClick(window);
    EXPECT_EQ(gPanels.inspector.lastAnimation, 7);
    EXPECT_FALSE(gPanels.ssao.visible);
}
