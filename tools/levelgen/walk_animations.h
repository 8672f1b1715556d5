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

} // namespace levelgen
