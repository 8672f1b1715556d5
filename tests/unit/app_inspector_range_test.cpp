#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/panels/inspector_panel.h"
#include "level/level.h"

TEST(InspectorRange, OnViewDoubleClickSetsTheSliderBound) {
    Level level;
    for (int i = 0; i < 7; ++i)
        level.animations.append(Animation{});
    level.levelReady = 1;
    MainWindow window;
    window.level = &level;
    gInspectorPanel.lastAnimation = 0;

    onViewDoubleClick(window);
    EXPECT_EQ(gInspectorPanel.lastAnimation, 6);
    EXPECT_TRUE(window.ssaoPanelVisible);

    level.animations.append(Animation{}); // one more entry moves the bound up
    onViewDoubleClick(window);
    EXPECT_EQ(gInspectorPanel.lastAnimation, 7);
    EXPECT_FALSE(window.ssaoPanelVisible);
}
