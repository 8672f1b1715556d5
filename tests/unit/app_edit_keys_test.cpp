// Escape and the edit-mode selection: a shown selection is dropped first, anything else quits.
#include "app/input.h"
#include "level/level.h"
#include "sim/sim_state.h"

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
    SimState sim;
    for (const Case &c : cases) {
        sim.walkBlend = c.walkBlend;
        sim.edit.selectedItem = c.item;
        EXPECT_EQ(dropShownSelection(*level, sim), c.dropped) << c.what;
        EXPECT_EQ(sim.edit.selectedItem, c.dropped ? -1 : c.item) << c.what;
    }
    // A load holds the tables: nothing is touched, Escape quits.
    level->levelReady = 0;
    sim.walkBlend = 0.0f, sim.edit.selectedItem = 0;
    EXPECT_FALSE(dropShownSelection(*level, sim));
    EXPECT_EQ(sim.edit.selectedItem, 0);
    EXPECT_EQ(level->renderInProgress.load(), 0);
}
