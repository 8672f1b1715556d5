// Character control: the keys choose a goal state each frame, the level's state changes decide
// whether the animation follows, and each state moves or turns the character by fixed rules.
#pragma once

#include <cstdint>

struct Level;
struct Camera;
struct SimState;

// One frame of control from a 256-byte key snapshot indexed by virtual-key code (held: > 5).
// Without a character, or with one that does not animate, it does nothing.
void controlCharacter(Level &level, SimState &sim, const uint8_t *keyState);
void turnCharacter(Level &level, float degrees);
// Sets the wanted end point of this frame `d` units along the heading (negative: backwards).
void moveForward(Level &level, float d);
// Sets the wanted end point `d` units to the side.
void moveSideways(Level &level, float d);
// Puts the character where the camera is, facing the way the camera looks.
void placeCharacterAtCamera(Level &level, const Camera &camera);
