// Undo and redo of every kind of edit on the demo level of every generation: the records come
// back exactly, the status line names the edit, the history keeps 100 edits and a load empties it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edit_snapshot.h"
#include "load_fixtures.h"
#include "sim/edit_history.h"
#include "sim/edit_mode.h"
#include "sim/sim_state.h"

using namespace loadtest;

namespace {

// Hands back the status text and drops the bool result, so callers can compare the words even when
// there was nothing to undo.
std::string undo(Level &level, EditState &edit) {
    char text[96];
    undoLastEdit(level, edit, text, sizeof text);
    return text;
}

std::string redo(Level &level, EditState &edit) {
    char text[96];
    redoLastEdit(level, edit, text, sizeof text);
    return text;
}

class UndoRedo : public ::testing::TestWithParam<levelgen::Format> {};

TEST_P(UndoRedo, UndoAndRedoRestoreTheRecordsExactly) {
    auto level = newLevel();
    ASSERT_TRUE(loadFormat(*level, levelgen::demoLevel(), GetParam()).loaded);
    // Turning or placing a static needs room 0, so those steps are added only when the load gave
    // the level rooms.
    const bool hasRooms = level->rooms.count() > 0;
    const EditSnapshot original = editSnapshot(*level);
    EditState edit;

    // `make` performs one edit on the captured level. `undone` is the exact text its undo must
    // report; null leaves the wording unchecked, while the records are still compared.
    struct Step {
        const char *name;
        std::function<void()> make;
        const char *undone;
    };
    std::vector<Step> steps = {
        {"move", [&] { moveItemBy(*level, 1, 512); }, "Undone: move of item 1"},
        {"turn item",
         [&] {
             // Only one kind of selection is set at a time: the other index goes to -1 so that the
             // turn acts on the intended record.
             edit.selectedItem = 2, edit.selectedStatic = -1;
             turnSelection(*level, edit);
         },
         "Undone: turn of item 2"},
        {"place item", [&] { placeNewItem(*level, 1, make(100, 0, 100), 0); }, nullptr},
    };
    if (hasRooms) {
        steps.push_back({"turn static",
                         [&] {
                             edit.selectedItem = -1, edit.selectedStatic = 0, edit.selectedStaticRoom = 0;
                             turnSelection(*level, edit);
                         },
                         "Undone: turn of static 0 in room 0"});
        steps.push_back({"place static", [&] { placeNewStatic(*level, 0, make(200, 0, 300), 1); }, nullptr});
    }
    // `after[i]` holds the records as they stand once step i is done. Undoing step i must
    // therefore give `after[i - 1]`, or `original` for step 0, and redoing it must give `after[i]`
    // again.
    std::vector<EditSnapshot> after;
    for (Step &s : steps) {
        s.make();
        after.push_back(editSnapshot(*level));
        // Each step must really change the records, otherwise the undo comparison below would pass
        // without proving anything.
        EXPECT_FALSE(after.back() == (after.size() > 1 ? after[after.size() - 2] : original)) << s.name;
    }
    // The index is unsigned, so it is tested before it is decremented: with five steps the body
    // sees 4 down to 0 and then stops.
    for (size_t i = steps.size(); i-- > 0;) {
        const std::string said = undo(*level, edit);
        if (steps[i].undone) {
            EXPECT_EQ(said, steps[i].undone);
        }
        EXPECT_TRUE(editSnapshot(*level) == (i > 0 ? after[i - 1] : original)) << "undo of " << steps[i].name;
    }
    EXPECT_EQ(undo(*level, edit), "Nothing to undo");
    for (size_t i = 0; i < steps.size(); ++i) {
        // `rfind` with position 0 can match only at the start, which makes this a prefix check.
        EXPECT_EQ(redo(*level, edit).rfind("Redone: ", 0), 0u);
        EXPECT_TRUE(editSnapshot(*level) == after[i]) << "redo of " << steps[i].name;
    }
    EXPECT_EQ(redo(*level, edit), "Nothing to redo");
    EXPECT_EQ(edit.selectedItem, -1) << "undo and redo let the selection go";
}

INSTANTIATE_TEST_SUITE_P(Demo, UndoRedo,
                         ::testing::Values(levelgen::Format::PHD, levelgen::Format::TR2,
                                           levelgen::Format::TR3_38, levelgen::Format::TR4,
                                           levelgen::Format::TRC),
                         [](const auto &info) { return levelgen::formatName(info.param); });

TEST(EditHistoryDepth, KeepsTheLastHundredAndALoadEmptiesIt) {
    auto level = newLevel();
    ASSERT_TRUE(loadFormat(*level, levelgen::demoLevel(), levelgen::Format::TR4).loaded);
    const int32_t startX = level->items[1].x;
    EditState edit;
    for (int i = 0; i < 101; ++i) {
        beginGesture(level->history); // each move its own drag
        moveItemBy(*level, 1, 1);
    }
    int undone = 0;
    char text[96];
    // The 101 moves of 1 leave the item at startX + 101. Undoing until the call returns false
    // takes back 100 of them, which ends at startX + 1.
    while (undoLastEdit(*level, edit, text, sizeof text))
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(level->items[1].x, startX + 1) << "the first of the 101 moves fell off";

    // A new edit after undoing forgets what could have been redone.
    ASSERT_TRUE(redoLastEdit(*level, edit, text, sizeof text));
    // One redo has succeeded and 99 are still waiting, so the failure after this move comes from
    // the new edit and not from an empty redo list.
    moveItemBy(*level, 1, 7);
    EXPECT_FALSE(redoLastEdit(*level, edit, text, sizeof text));

    // The load goes into the same Level object, whose history still holds the move just made.
    ASSERT_TRUE(loadFormat(*level, levelgen::demoLevel(), levelgen::Format::TR4).loaded);
    EXPECT_TRUE(level->history.edits.empty());
    EXPECT_FALSE(hasUnsavedEdits(level->history));
    EXPECT_FALSE(undoLastEdit(*level, edit, text, sizeof text));
    EXPECT_EQ(level->items[1].x, startX);
}

// A null result means leaving may go ahead; otherwise the result is the warning to show. Asking
// changes what the next call answers, so the order of the calls matters here.
TEST(UnsavedEdits, LeavingIsAskedOnceAndAgainAfterANewEdit) {
    auto level = newLevel();
    ASSERT_TRUE(loadFormat(*level, levelgen::demoLevel(), levelgen::Format::TR2).loaded);
    EXPECT_EQ(holdForUnsavedEdits(*level, true), nullptr) << "nothing edited: Escape quits";
    moveItemBy(*level, 1, 100);
    EXPECT_STREQ(holdForUnsavedEdits(*level, true), "Unsaved edits - Escape again to quit, Ctrl + S to save");
    EXPECT_EQ(holdForUnsavedEdits(*level, true), nullptr) << "pressed again: it quits";
    moveItemBy(*level, 1, 100);
    ASSERT_NE(holdForUnsavedEdits(*level, false), nullptr) << "a new edit asks again";
    EXPECT_EQ(holdForUnsavedEdits(*level, false), nullptr);
    moveItemBy(*level, 1, 100);
    // Equal revisions count as saved, so the test needs no file to be written.
    level->history.savedRevision = level->history.revision; // as a save leaves it
    EXPECT_EQ(holdForUnsavedEdits(*level, true), nullptr) << "saved: nothing to ask";
}

} // namespace
