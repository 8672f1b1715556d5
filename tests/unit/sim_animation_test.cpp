// Animation playback on hand-made tables: frame ticks, wraps and freezes, state changes through
// dispatches, the command walk and its log, and hostile indices that must be left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "level/level.h"
#include "sim/animation.h"

namespace {

// The end frame is exclusive, so anim(10, 14, ...) plays frames 10 to 13. The defaulted rate of 0
// advances on each tick. State changes and commands are not set here, so tests that need them fill
// in those fields afterwards.
Animation anim(uint16_t start, uint16_t end, uint16_t next, uint16_t nextFrame, uint8_t rate = 0,
               uint16_t state = 0, int32_t speed = 0, float acceleration = 0) {
    Animation a;
    a.frameStart = start, a.frameEnd = end, a.nextAnimation = next, a.nextFrame = nextFrame;
    a.frameRate = rate, a.stateId = state, a.speed = speed, a.acceleration = acceleration;
    return a;
}

// Builds a level with the given animations and one item of type 0 standing on the first frame of
// animation 0. The item's own speed and acceleration are not taken from the animation, and with an
// empty list it still names animation 0, which then does not exist.
std::unique_ptr<Level> levelWith(std::vector<Animation> animations) {
    auto level = std::make_unique<Level>();
    level->generation = 4;
    for (const Animation &a : animations)
        level->animations.append(a);
    Item character;
    character.typeId = 0;
    character.currentAnimation = 0;
    character.currentFrame = animations.empty() ? 0 : animations[0].frameStart;
    level->items.append(character);
    return level;
}

// Records the frame after each tick, so the starting frame is not in the result. Item 0 is the one
// ticked and read.
std::vector<int> framesOver(Level &level, int ticks) {
    std::vector<int> seen;
    for (int i = 0; i < ticks; ++i) {
        advanceItemAnimation(level, 0);
        seen.push_back(level.items[0].currentFrame);
    }
    return seen;
}

TEST(SimAnimation, FrameWrapAndFreeze) {
    struct Case {
        const char *name;
        std::vector<Animation> animations;
        std::vector<int> frames; // current frame after each tick
        int animationAfter;
    };
    // With rate 1 the first tick only counts and the second moves on, which gives 10, 11, 11, 12,
    // 12; the sixth tick would reach the exclusive end 13 and goes back to 10. A next frame of 8
    // for frames 5..7 is already out of range, so it falls back to 5 just as 90 does.
    const Case cases[] = {
        {"frames 10..13, then the next animation; 14 is never current",
         {anim(10, 14, 1, 20), anim(20, 22, 1, 20)},
         {11, 12, 13, 20, 21, 20},
         1},
        {"frame rate 1 advances every second tick", {anim(10, 13, 0, 10, 1)}, {10, 11, 11, 12, 12, 10}, 0},
        {"a next frame beyond the next animation starts it from its first frame",
         {anim(0, 2, 1, 90), anim(5, 8, 1, 5)},
         {1, 5, 6},
         1},
        {"a next frame equal to the exclusive end starts from the first frame too",
         {anim(0, 2, 1, 8), anim(5, 8, 1, 5)},
         {1, 5},
         1},
        {"a next animation outside the table freezes", {anim(3, 6, 7, 3)}, {3, 3, 3}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = levelWith(c.animations);
        // The length of the expected list decides how many ticks are run, so a longer list also
        // tests further ahead.
        EXPECT_EQ(framesOver(*level, (int)c.frames.size()), c.frames);
        EXPECT_EQ(level->items[0].currentAnimation, c.animationAfter);
    }
}

TEST(SimAnimation, FrozenItemKeepsItsCounters) {
    auto level = levelWith({anim(3, 6, 7, 3)});
    // At rate 0 each of the five ticks tries to leave frame 3, so counters that ran on during a
    // freeze would show up here as nonzero.
    framesOver(*level, 5);
    EXPECT_EQ(level->items[0].frameTick, 0);
    EXPECT_EQ(level->items[0].cycleFrame, 0);
}

TEST(SimAnimation, SpeedGrowsPerFrameAndResetsOnWrap) {
    auto level = levelWith({anim(0, 3, 1, 10, 0, 0, 5, 1.5f), anim(10, 12, 1, 10, 0, 0, 7, 0.25f)});
    Item &c = level->items[0];
    // These are set by hand because levelWith leaves the item's own values at their defaults;
    // without them the first tick could not go from 5 to 6.5.
    c.speed = 5, c.acceleration = 1.5f;
    advanceItemAnimation(*level, 0);
    EXPECT_FLOAT_EQ(c.speed, 6.5f);
    advanceItemAnimation(*level, 0);
    // Frames run 0, 1, 2, and the third tick meets the exclusive end 3. The speed then comes from
    // animation 1 (7) instead of being carried on from animation 0.
    advanceItemAnimation(*level, 0); // wraps into animation 1
    EXPECT_EQ(c.currentAnimation, 1);
    EXPECT_FLOAT_EQ(c.speed, 7.0f);
    EXPECT_FLOAT_EQ(c.acceleration, 0.25f);
    EXPECT_EQ(c.cycleFrame, 0);
}

TEST(SimAnimation, BadItemsAndAnimationsAreLeftAlone) {
    CommandLog log;
    auto level = levelWith({anim(0, 4, 0, 0)});
    // The table holds one animation, so 1 is the first index past it. Frame 2 would advance to 3
    // if the index were ignored, which makes an unwanted tick visible.
    for (int32_t animation : {-1, 1, 1 << 20}) {
        level->items[0].currentAnimation = animation;
        level->items[0].currentFrame = 2;
        advanceItemAnimation(*level, 0);
        changeAnimationState(*level, log, 0, 2);
        EXPECT_EQ(level->items[0].currentAnimation, animation);
        EXPECT_EQ(level->items[0].currentFrame, 2);
    }
    // Item indices outside the table have nothing to compare afterwards; these calls only have to
    // return.
    advanceItemAnimation(*level, -1);
    advanceItemAnimation(*level, 5);
    changeAnimationState(*level, log, 5, 1);
}

// Animation 0 (state 0, frames 0..29) may change to state 2 through `dispatches`.
std::unique_ptr<Level> dispatchLevel(std::vector<AnimDispatch> dispatches, int frame) {
    // Animations 1 and 2 share state 2, so the goal state alone does not say where a change leads.
    // The dispatch that was taken does, and tests tell the two apart by the animation index.
    auto level =
        levelWith({anim(0, 30, 0, 0, 0, 0), anim(40, 50, 1, 40, 0, 2, 9, 0.5f), anim(60, 70, 2, 60, 0, 2)});
    level->animations[0].stateChangeCount = 1;
    level->animations[0].stateChangeIndex = 0;
    // One state change owns the whole dispatch list from index 0. Tests that want several state
    // changes have to cut its count down first.
    level->stateChanges.append(StateChange{2, (uint16_t)dispatches.size(), 0});
    for (const AnimDispatch &d : dispatches)
        level->animDispatches.append(d);
    level->items[0].currentFrame = frame;
    return level;
}

TEST(SimAnimation, DispatchRanges) {
    CommandLog log;
    struct Case {
        const char *name;
        std::vector<AnimDispatch> dispatches;
        int frame;
        int animationAfter, frameAfter;
    };
    // In a case that is taken, the frame afterwards is the dispatch's next frame; otherwise both
    // animation and frame stay as they were. The range 20..40 reaches 10 past the end at 30, so
    // both bounds move down by 10. Frame 13 passes for 5..12 because the upper bound has one frame
    // of slack.
    const Case cases[] = {
        {"inside the range", {{5, 10, 1, 44}}, 7, 1, 44},
        {"below the range", {{5, 10, 1, 44}}, 4, 0, 4},
        {"high + 1 is still taken", {{5, 12, 1, 44}}, 13, 1, 44},
        {"high + 2 is not", {{5, 12, 1, 44}}, 14, 0, 14},
        {"20..40 on an animation ending at 30 acts as 10..30: 10 is taken", {{20, 40, 1, 41}}, 10, 1, 41},
        {"20..40 acts as 10..30: 9 is not", {{20, 40, 1, 41}}, 9, 0, 9},
        {"a frame past the end is clamped to it first", {{20, 40, 1, 41}}, 35, 1, 41},
        {"the first matching dispatch wins", {{0, 29, 2, 61}, {0, 29, 1, 41}}, 3, 2, 61},
        {"a dispatch into no animation is passed over", {{0, 29, 9, 61}, {0, 29, 1, 42}}, 3, 1, 42},
        {"a negative next animation is passed over", {{0, 29, -1, 61}}, 3, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = dispatchLevel(c.dispatches, c.frame);
        changeAnimationState(*level, log, 0, 2);
        EXPECT_EQ(level->items[0].currentAnimation, c.animationAfter);
        EXPECT_EQ(level->items[0].currentFrame, c.frameAfter);
    }
}

TEST(SimAnimation, TakenDispatchEntersTheAnimation) {
    CommandLog log;
    auto level = dispatchLevel({{0, 29, 1, 44}}, 3);
    Item &c = level->items[0];
    // Both counters start away from zero so that the reset on entering the animation can be seen.
    c.frameTick = 3, c.cycleFrame = 8;
    changeAnimationState(*level, log, 0, 2);
    EXPECT_FLOAT_EQ(c.speed, 9.0f);
    EXPECT_FLOAT_EQ(c.acceleration, 0.5f);
    EXPECT_EQ(c.frameTick, 0);
    EXPECT_EQ(c.cycleFrame, 0);
}

TEST(SimAnimation, StateChangeAndDispatchRangesPastTheirTables) {
    CommandLog log;
    auto level = dispatchLevel({{0, 29, 1, 44}}, 3);
    // Only one state change exists, so index 60000 must find nothing even though the count is
    // still 1.
    level->animations[0].stateChangeIndex = 60000;
    changeAnimationState(*level, log, 0, 2);
    EXPECT_EQ(level->items[0].currentAnimation, 0);
    level->animations[0].stateChangeIndex = 0;
    level->animations[0].stateChangeCount = 65535;
    // The state change at index 0 is real and matches the goal, so the search gets as far as its
    // dispatches. There 65000 + 65535 is 130535, which would wrap to 64999 in 16 bits, so the
    // range has to be worked out in a wider type.
    level->stateChanges[0].firstDispatch = 65000;
    level->stateChanges[0].dispatchCount = 65535;
    changeAnimationState(*level, log, 0, 2);
    EXPECT_EQ(level->items[0].currentAnimation, 0);
}

TEST(SimAnimation, SecondStateChangeWithTheGoal) {
    CommandLog log;
    auto level = dispatchLevel({{20, 25, 1, 44}, {0, 29, 2, 62}}, 3);
    level->animations[0].stateChangeCount = 2;
    // Cut to one so that the first state change cannot reach the second dispatch by itself. Its
    // own range 20..25 misses frame 3, and the search must go on to the next state change with the
    // same goal, which leads to frame 62.
    level->stateChanges[0].dispatchCount = 1;
    level->stateChanges.append(StateChange{2, 1, 1});
    changeAnimationState(*level, log, 0, 2);
    EXPECT_EQ(level->items[0].currentAnimation, 2);
    EXPECT_EQ(level->items[0].currentFrame, 62);
}

// Reads only the first `count` lines; text left in later slots from an earlier walk does not
// matter.
std::vector<std::string> logLines(const CommandLog &log) {
    std::vector<std::string> out;
    for (int i = 0; i < log.count; ++i)
        out.push_back(log.lines[i]);
    return out;
}

// Animation 1 is entered from animation 0 with `commands` as its command list.
std::unique_ptr<Level> commandLevel(std::vector<int16_t> words, uint16_t count, uint16_t index = 0) {
    // Frame 3 lies inside the dispatch range 0..29, so asking for state 2 enters animation 1 and
    // runs its commands.
    auto level = dispatchLevel({{0, 29, 1, 44}}, 3);
    for (int16_t w : words)
        level->animCommands.append(w);
    level->animations[1].commandCount = count;
    level->animations[1].commandIndex = index;
    return level;
}

TEST(SimAnimation, CommandWalk) {
    CommandLog log;
    struct Case {
        const char *name;
        std::vector<int16_t> words;
        uint16_t count;
        std::vector<std::string> log;
        float velocityY;
    };
    // In the operand case, opcode 0 takes the words 1 1 and opcode 1 takes 1 2 3, so the next
    // opcodes read are 3, 3 and 4. A wrong operand count would shift everything after it. Opcode 6
    // shows its second operand, 77, as the subop. In the cut-off case opcode 2 has one operand of
    // two, so it is neither logged nor applied.
    const Case cases[] = {
        {"jump and sound",
         {2, -30, 0, 5, 1, 2},
         2,
         {"0 op 2 subop 0 GrabPos-yz", "1 op 5 subop 0 Playsound"},
         -20.0f},
        {"every operand count",
         {0, 1, 1, 1, 1, 2, 3, 3, 3, 4, 6, 0, 77, 7, 14, 23, 24, 8, 1, 2, 3, 25, 1, 2, 3},
         11,
         {"0 op 0 subop 0 Playsound", "1 op 1 subop 0 GrabPos-xyz", "2 op 3 subop 0 ???",
          "3 op 3 subop 0 ???", "4 op 4 subop 0 ???", "5 op 6 subop 77 Misc", "6 op 7 subop 0 ???",
          "7 op 14 subop 0 ???", "8 op 23 subop 0 ???", "9 op 24 subop 0 ???", "10 op 8 subop 0 ???"},
         0.0f},
        {"opcodes are unsigned", {-1, 1, 2, 3}, 1, {"0 op 65535 subop 0 ???"}, 0.0f},
        {"a command cut off by the table's end is not applied",
         {5, 1, 1, 2, -30},
         3,
         {"0 op 5 subop 0 Playsound"},
         0.0f},
        {"the count stops the walk", {3, 3, 3}, 2, {"0 op 3 subop 0 ???", "1 op 3 subop 0 ???"}, 0.0f},
        {"no commands empties the log", {}, 0, {}, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = commandLevel(c.words, c.count);
        // The log is shared by the cases, and the stale count of 5 checks that entering an
        // animation starts the log afresh, even when it has no commands.
        log.count = 5;
        changeAnimationState(*level, log, 0, 2);
        // If the dispatch were not taken, no commands would run and the checks below would say
        // nothing about the walk.
        ASSERT_EQ(level->items[0].currentAnimation, 1);
        EXPECT_EQ(logLines(log), c.log);
        EXPECT_FLOAT_EQ(level->items[0].velocity.y, c.velocityY);
    }
}

TEST(SimAnimation, JumpSetsTheTargetToThePosition) {
    CommandLog log;
    auto level = commandLevel({2, -30, 0}, 1);
    Item &c = level->items[0];
    // The target starts apart from the position, so a jump that left the wanted movement in place
    // would still show 9.
    c.position = make(1, 2, 3), c.targetPosition = make(9, 9, 9);
    changeAnimationState(*level, log, 0, 2);
    EXPECT_FLOAT_EQ(c.targetPosition.x, 1);
    EXPECT_FLOAT_EQ(c.targetPosition.z, 3);
}

TEST(SimAnimation, WatchdogRunsOnOverAnEmptyLog) {
    CommandLog log;
    auto level = commandLevel({3}, 1);
    log.watchdog = 0;
    changeAnimationState(*level, log, 0, 2);
    EXPECT_EQ(log.watchdog, 600);
    log.watchdog = 250;
    // Going back to animation 0 lets the same dispatch be taken again. The frame is still 44, but
    // it is clamped to the end at 30, which the range 0..29 accepts through its one frame of
    // slack.
    level->items[0].currentAnimation = 0;
    level->animations[1].commandCount = 0;
    changeAnimationState(*level, log, 0, 2);
    EXPECT_EQ(log.count, 0);
    // Only logged lines restart the watchdog at 600; an empty command list clears the log and lets
    // the old countdown go on.
    EXPECT_EQ(log.watchdog, 250);
}

TEST(SimAnimation, LogKeepsAHundredLines) {
    CommandLog log;
    // Opcode 3 has no operands, so each word is one command and one log line. Lines stop at index
    // 99 while the commands go on being applied, which the jump at the end proves.
    std::vector<int16_t> words(150, 3);
    words.push_back(2), words.push_back(-30), words.push_back(0); // the 151st still acts
    auto level = commandLevel(words, 151);
    changeAnimationState(*level, log, 0, 2);
    EXPECT_EQ(log.count, 100);
    EXPECT_STREQ(log.lines[99], "99 op 3 subop 0 ???");
    EXPECT_FLOAT_EQ(level->items[0].velocity.y, -20.0f);
}

TEST(SimAnimation, WrapDoesNotTouchTheLog) {
    CommandLog log;
    // Animation 0 has the single frame 0, so the first tick wraps into animation 1, which has a
    // command that would be logged if a wrap walked the list. The second tick wraps again, from
    // animation 1 into itself.
    auto level = levelWith({anim(0, 1, 1, 5), anim(5, 6, 1, 5)});
    level->animations[1].commandCount = 1;
    level->animCommands.append(3);
    log.count = 7, log.watchdog = 11;
    framesOver(*level, 2);
    EXPECT_EQ(level->items[0].currentAnimation, 1);
    EXPECT_EQ(log.count, 7);
    EXPECT_EQ(log.watchdog, 11);
}

TEST(SimAnimation, LookupsByType) {
    auto level = levelWith({});
    level->items[0].typeId = 5;
    Item other;
    other.typeId = 0;
    level->items.append(other);
    level->items.append(other);
    EXPECT_EQ(itemIndexByType(*level, 0), 1);
    // A missing type gives 0 here, the same as a match on the first item; findItemIndex returns
    // -1, so it is the one that can tell the two apart.
    EXPECT_EQ(itemIndexByType(*level, 9), 0);
    EXPECT_EQ(findItemIndex(*level, 9), -1);
    level->items[2].typeId = -1;
    EXPECT_EQ(itemIndexByType(*level, (int16_t)0xFFFF), 2); // compared as 16-bit values
}

TEST(SimAnimation, AnimatingLevels) {
    auto level = levelWith({anim(0, 4, 0, 0)});
    EXPECT_TRUE(levelIsAnimating(*level, 0));
    // The exclusive end 1 leaves only frame 0, and the next animation and frame are both 0, so
    // playing it changes nothing.
    level->animations[0].frameEnd = 1; // one frame that leads to itself
    EXPECT_FALSE(levelIsAnimating(*level, 0));
    EXPECT_TRUE(levelIsAnimating(*level, 1)); // the walking character
    level->items[0].typeId = 3;
    EXPECT_FALSE(levelIsAnimating(*level, 1));
}

} // namespace
