// The inspector's slider range follows the level when the user asks: a double click in the view
// reads it again (and shows or hides the ambient-occlusion panel, as before).
#include <gtest/gtest.h>

#include "app/inspector_panel.h"
#include "app/main_window.h"
#include "level/level.h"

TEST(InspectorRange, ADoubleClickInTheViewReadsTheLevelsAnimations) {
    Level level;
    for (int i = 0; i < 7; ++i) level.animations.append(Animation{});
    level.levelReady = 1;
    MainWindow window;
    window.level = &level;
    gInspectorPanel.lastAnimation = 0;

    onViewDoubleClick(window);
    EXPECT_EQ(gInspectorPanel.lastAnimation, 6);
    EXPECT_TRUE(window.ssaoPanelVisible);

    level.animations.append(Animation{}); // as after another level's load
    onViewDoubleClick(window);
    EXPECT_EQ(gInspectorPanel.lastAnimation, 7);
    EXPECT_FALSE(window.ssaoPanelVisible);
}
