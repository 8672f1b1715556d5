// Escape and the edit-mode selection: a shown selection is dropped first, anything else quits.
#include "app/input.h"
#include "level/level.h"

#include <gtest/gtest.h>

#include <memory>

TEST(EditEscape, DropsAShownSelectionAndOtherwiseLetsEscapeQuit) {
    auto level = std::make_unique<Level>();
    level->levelReady = 1;
    level->items.append(Item{});
    struct Case {
        const char *what;
        float walkBlend;
        int32_t item;
        bool dropped;
    } cases[] = {
        {"flying, an item selected: dropped", 0.0f, 0, true},
        {"flying, nothing selected: Escape quits", 0.0f, -1, false},
        {"walking: the selection is not shown, Escape quits", 1.0f, 0, false},
    };
    for (const Case &c : cases) {
        level->walkBlend = c.walkBlend;
        level->edit.selectedItem = c.item;
        EXPECT_EQ(dropShownSelection(*level), c.dropped) << c.what;
        EXPECT_EQ(level->edit.selectedItem, c.dropped ? -1 : c.item) << c.what;
    }
    // A load holds the tables: nothing is touched, Escape quits.
    level->levelReady = 0;
    level->walkBlend = 0.0f, level->edit.selectedItem = 0;
    EXPECT_FALSE(dropShownSelection(*level));
    EXPECT_EQ(level->edit.selectedItem, 0);
    EXPECT_EQ(level->renderInProgress.load(), 0);
}
