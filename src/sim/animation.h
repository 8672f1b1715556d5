// Animation playback of items: the character lookup, one animation tick per drawn frame, state
// changes through the level's dispatches, and the commands of an animation that is entered.
#pragma once

#include <cstdint>

struct Level;
struct Item;

constexpr int32_t kCommandLogLines = 100;
constexpr int32_t kCommandLogLineBytes = 256;

// One line per command of the animation entered last; the debug text shows them while the
// watchdog runs (600 frames after a command was walked).
struct CommandLog {
    char lines[kCommandLogLines][kCommandLogLineBytes] = {};
    int32_t count = 0;
    int32_t watchdog = 0; // frames left to show the log
};

// Index of the first item whose type id is `typeId` (compared as 16-bit values), else 0.
int32_t itemIndexByType(const Level &level, int16_t typeId);
// Index of the first such item, else -1: the walk needs to know that there is no character.
int32_t findItemIndex(const Level &level, int16_t typeId);

// One animation tick of an item. Out-of-range items and animations are left as they are.
void advanceItemAnimation(Level &level, int32_t itemIndex);
// Switches the item to an animation of `goalState` when a dispatch of its current animation
// covers the current frame; otherwise nothing changes.
void changeAnimationState(Level &level, CommandLog &log, int32_t itemIndex, int32_t goalState);
// Walks the commands of an animation just entered: jump impulses and the command log.
void runAnimationCommands(Level &level, CommandLog &log, int32_t animationIndex);

// True while the character walks (walkBlend above 0.1) or an item plays an animation that
// changes what is drawn, so the frame loop must keep drawing.
bool levelIsAnimating(const Level &level, float walkBlend);
