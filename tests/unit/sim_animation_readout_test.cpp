// The inspector's list of an animation (header, state changes, dispatches, commands, and what
// tables that end too soon list) and the character's read-out with its watchdog.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/camera.h"
#include "level/level.h"
#include "sim/animation.h"
#include "sim/animation_readout.h"
#include "sim/sim_state.h"
#include "sim/world_step.h"

namespace {

using Lines = std::vector<std::string>;

// Animation 0: frames 10..14, next 1 at frame 20, two state changes (state 2 with one
// dispatch, state 7 with two), commands from `commandIndex`. Animation 1 is a plain loop.
std::unique_ptr<Level> inspectorLevel(std::vector<int16_t> commands, uint16_t commandIndex,
                                      uint16_t commandCount) {
    auto level = std::make_unique<Level>();
    level->generation = 4;
    Animation a;
    a.frameOffset = 96, a.frameStart = 10, a.frameEnd = 14, a.nextAnimation = 1, a.nextFrame = 20;
    a.stateChangeCount = 2, a.stateChangeIndex = 0, a.commandCount = commandCount,
    a.commandIndex = commandIndex;
    level->animations.append(a);
    Animation loop;
    loop.frameStart = 20, loop.frameEnd = 22, loop.nextAnimation = 1, loop.nextFrame = 20;
    level->animations.append(loop);
    level->stateChanges.append(StateChange{2, 1, 0});
    level->stateChanges.append(StateChange{7, 2, 1});
    level->animDispatches.append(AnimDispatch{10, 12, 1, 20});
    level->animDispatches.append(AnimDispatch{12, 13, -1, -5});
    level->animDispatches.append(AnimDispatch{13, 14, 0, 11});
    for (int16_t word : commands)
        level->animCommands.append(word);
    return level;
}

Lines header(int totalCommands, int commandCount) {
    return {"Total Commands " + std::to_string(totalCommands),
            "Frame Start = 10",
            "Frame End = 14",
            "Frame Offset = 96",
            "Next Anim = 1",
            "Next Anim Frame = 20",
            "Num Commands=" + std::to_string(commandCount),
            "State ID:2",
            " Next Anim 1 Next Frame 20",
            "State ID:7",
            " Next Anim -1 Next Frame -5",
            " Next Anim 0 Next Frame 11"};
}

Lines operator+(Lines a, const Lines &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(AnimationInspector, ListsHeaderStateChangesAndCommands) {
    struct Case {
        const char *name;
        std::vector<int16_t> commands;
        uint16_t commandIndex, commandCount;
        Lines commandLines;
    };
    const Case cases[] = {
        {"every opcode; sound and misc show the second operand first; then off the end",
         {5, 12, 140, 6, 3, 9, 7, 1, 10, 20, 30, 2, 40, 50, 4, -3},
         0,
         9,
         {"Command Offset=0", "op 5 Play Sound 140 12", "op 6 Misc Action: 9 3", "op 7 Unknown",
          "op 1 Pos xyz Ref", "op 2 Pos xz Ref", "op 4 Slave Anim ", "op -3 Unknown",
          "op 0 error off end of animcommands", "op 0 error off end of animcommands"}},
        {"operands are shown as signed words",
         {3, 5, -2, -32768},
         1,
         1,
         {"Command Offset=1", "op 5 Play Sound -32768 -2"}},
        {"a command index at the very end of the table",
         {5, 1, 2},
         3,
         2,
         {"Command Offset=3", "op 0 error off end of animcommands", "op 0 error off end of animcommands"}},
        {"operands cut off by the table's end",
         {7, 6, 1},
         1,
         2,
         {"Command Offset=1", "op 6 error off end of animcommands", "op 0 error off end of animcommands"}},
        {"no commands: no offset line", {5, 1, 2}, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = inspectorLevel(c.commands, c.commandIndex, c.commandCount);
        AnimationInspectorList list;
        fillAnimationInspector(*level, 0, list);
        EXPECT_EQ(list.caption, "Animation 0");
        EXPECT_EQ(list.lines, header((int)c.commands.size(), c.commandCount) + c.commandLines);
    }
}

TEST(AnimationInspector, RangesPastTheirTablesListWhatIsThere) {
    auto level = inspectorLevel({5, 1, 2}, 0, 0);
    // Three state changes from index 1: only index 1 exists; its dispatches run past their table.
    level->animations[0].stateChangeIndex = 1;
    level->animations[0].stateChangeCount = 3;
    level->stateChanges[1].firstDispatch = 2;
    level->stateChanges[1].dispatchCount = 40;
    AnimationInspectorList list;
    fillAnimationInspector(*level, 0, list);
    const Lines expected = {"Total Commands 3",  "Frame Start = 10", "Frame End = 14",
                            "Frame Offset = 96", "Next Anim = 1",    "Next Anim Frame = 20",
                            "Num Commands=0",    "State ID:7",       " Next Anim 0 Next Frame 11"};
    EXPECT_EQ(list.lines, expected);

    // Outside the table, and an empty table: the one header line that needs no animation.
    for (int32_t p : {-1, 2, 65535}) {
        fillAnimationInspector(*level, p, list);
        EXPECT_EQ(list.caption, "Animation " + std::to_string(p));
        EXPECT_EQ(list.lines, Lines{"Total Commands 3"});
    }
    auto empty = std::make_unique<Level>();
    fillAnimationInspector(*empty, 0, list);
    EXPECT_EQ(list.lines, Lines{"Total Commands 0"});
}

TEST(AnimationReadout, WatchdogCountsDownAndTextFollowsTheSwitch) {
    auto level = inspectorLevel({}, 0, 0);
    Item character;
    character.currentAnimation = 0, character.currentFrame = 12, character.cycleFrame = 3;
    character.speed = 1.5f;
    level->items.append(character);
    SimState sim;
    CommandLog &log = sim.commandLog;
    log.count = 12; // more lines than fit under the watchdog
    for (int n = 0; n < log.count; ++n)
        std::snprintf(log.lines[n], kCommandLogLineBytes, "%d op 5 subop 0 Playsound", n);
    // The world step counts the watchdog down; the item's pose is put back after each step.
    level->levelReady.store(1);
    Camera camera;
    auto step = [&] {
        stepWorld(*level, sim, camera, WorldInput{});
        level->items[0] = character;
    };

    std::vector<ReadoutText> texts;
    bool show = true;
    log.watchdog = 1;
    characterAnimationReadout(*level, log, show, 0, texts);
    std::vector<std::string> seen;
    for (const ReadoutText &t : texts) {
        seen.push_back(t.text);
        EXPECT_LE(t.y + 0.025f, 1.0f) << t.text; // nothing below the view
    }
    const std::vector<std::string> expected = {
        "Avail State 2 ",
        "Avail State 2 ",
        "Avail State 7 ",
        "Avail State 7 ",
        "AnimCom Watchdog: 1",
        "0 op 5 subop 0 Playsound",
        "1 op 5 subop 0 Playsound",
        "2 op 5 subop 0 Playsound",
        "3 op 5 subop 0 Playsound",
        "4 op 5 subop 0 Playsound",
        "5 op 5 subop 0 Playsound",
        "6 op 5 subop 0 Playsound",
        "7 op 5 subop 0 Playsound",
        "8 op 5 subop 0 Playsound",
        "AnimState 0 frame 12 framerate 0 CycleFrame 3 Animation 0 NextAnim 1 \n"
        "LastFrame 14 Speed 1.500 Accel 0.000",
        "AnimState 0 frame 12 framerate 0 CycleFrame 3 Animation 0 NextAnim 1 \n"
        "LastFrame 14 Speed 1.500 Accel 0.000"};
    EXPECT_EQ(seen, expected);
    EXPECT_FLOAT_EQ(texts[2].y, 3 * 0.025f + 0.007f); // the second state change's shadow
    EXPECT_FLOAT_EQ(texts[5].y, 0.775f);

    // Watchdog at 0: the log is gone, the state lines stay.
    step();
    EXPECT_EQ(log.watchdog, 0);
    characterAnimationReadout(*level, log, show, 0, texts);
    EXPECT_EQ(texts.size(), 6u);
    step();
    EXPECT_EQ(log.watchdog, 0);

    // Text off: nothing drawn, the watchdog still counts.
    show = false;
    log.watchdog = 5;
    characterAnimationReadout(*level, log, show, 0, texts);
    EXPECT_TRUE(texts.empty());
    step();
    EXPECT_EQ(log.watchdog, 4);

    // State changes past their table: the ones that are there.
    show = true;
    log.watchdog = 0;
    level->animations[0].stateChangeIndex = 1, level->animations[0].stateChangeCount = 500;
    characterAnimationReadout(*level, log, show, 0, texts);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Avail State 7 ");

    // No such item, or an animation the table does not hold: nothing, and no read.
    characterAnimationReadout(*level, log, show, 1, texts);
    EXPECT_TRUE(texts.empty());
    level->items[0].currentAnimation = 9;
    characterAnimationReadout(*level, log, show, 0, texts);
    EXPECT_TRUE(texts.empty());
}

} // namespace
