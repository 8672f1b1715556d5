// The demo character's animation set: one animation per state the viewer's walk control knows,
// the state changes between them, speeds, and the jump commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levelgen/levelgen.h"

namespace levelgen {

// Appends the character's animations (with their state changes, dispatches and commands) after
// the level's existing frames and returns the index of the first, the standing idle.
uint16_t addCharacterAnimations(LevelDesc &level);

// Names and state ids of the character's animations, in table order (for tests and tools).
struct WalkAnimationInfo {
    std::string name;
    uint16_t stateId;
};
const std::vector<WalkAnimationInfo> &characterAnimations();

// A small level for walking tests and fuzz seeds: one flat page, a 6 x 6 hall (a 256 step, a
// 768 ledge, a slope, a triangulated sector), a side room through a door and a room below a
// hole; the character is 15 small boxes with the whole animation set.
LevelDesc walkLevel();

} // namespace levelgen
