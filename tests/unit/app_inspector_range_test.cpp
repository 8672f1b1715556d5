// A double click on the view shows or hides the Post-processing panel and reads the inspector's
// slider bound from the animation table.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "level/level.h"

TEST(InspectorRange, OnViewDoubleClickSetsTheSliderBound) {
    Level level;
    for (int i = 0; i < 7; ++i)
        level.animations.append(Animation{});
    level.levelReady = 1;
    MainWindow window;
    window.level = &level;
    window.panels.inspector.lastAnimation = 0;
    window.panels.post.visible = false;

    onViewDoubleClick(window);
    EXPECT_EQ(window.panels.inspector.lastAnimation, 6);
    EXPECT_TRUE(window.panels.post.visible);

    level.animations.append(Animation{}); // one more entry moves the bound up
    onViewDoubleClick(window);
    EXPECT_EQ(window.panels.inspector.lastAnimation, 7);
    EXPECT_FALSE(window.panels.post.visible);
}
