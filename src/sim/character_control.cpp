// Character control: goal states from the held keys per animation state, and the movement
// primitives that leave the wanted end point for the collision step.
#include "sim/character_control.h"

#include <cmath>

#include "base/camera.h"
#include "base/key_codes.h"
#include "level/level.h"
#include "sim/animation.h"
#include "sim/collision.h"
#include "sim/sim_state.h"

namespace {

// States the control knows, by the level's state ids.
enum State : int32_t {
    // The values are matched against the state ids in the level's tables, so none may be
    // renumbered on its own. kFall, kCrouch and kRoll are only asked for as goals; while one of
    // them plays, the switch does nothing.
    kWalk = 0,
    kRun = 1,
    kStand = 2,
    kForwardJump = 3,
    kRunBack = 5,
    kTurnLeft = 6,
    kTurnRight = 7,
    kFall = 9,
    kReach = 11,
    kJumpReady = 15,
    kWalkBack = 16,
    kFastTurn = 20,
    kStepRight = 21,
    kStepLeft = 22,
    kBackJump = 25,
    kRightJump = 26,
    kLeftJump = 27,
    kUpJump = 28,
    kCrouch = 39,
    kRoll = 80,
};

// Heading 0 points along +z and 90 along +x, since moveForward takes the sine for x and the cosine
// for z.
float headingRadians(const Item &c) { return c.angleDegrees * 2.0f * kPiApprox / 360.0f; }

// The character, or null when the level has none.
Item *character(Level &level) {
    const int32_t i = findItemIndex(level, 0);
    return i < 0 ? nullptr : &level.items[i];
}

} // namespace

void turnCharacter(Level &level, float degrees) {
    if (Item *c = character(level)) c->angleDegrees += degrees;
}

void moveForward(Level &level, float d) {
    Item *found = character(level);
    if (!found) return;
    Item &c = *found;
    const float a = headingRadians(c);
    // The end point lies two steps ahead, as far as the original moved in one frame; the
    // position itself is left to the collision step, so a blocked character never sinks into
    // a wall by the first step.
    c.targetPosition = add(c.position, make(std::sin(a) * 2.0f * d, 0, std::cos(a) * 2.0f * d, 0));
}

// Unlike moveForward this does not double d: 33 gives 33 units, while 20 forwards gives 40. At
// heading 0 a positive d goes towards -x, the side kStepLeft uses.
void moveSideways(Level &level, float d) {
    Item *found = character(level);
    if (!found) return;
    Item &c = *found;
    const float a = headingRadians(c);
    c.targetPosition = add(c.position, make(-std::cos(a) * d, 0, std::sin(a) * d, 0));
}

void controlCharacter(Level &level, SimState &sim, const uint8_t *keys) {
    if (level.levelReady.load() == 0) return;
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return;
    Item &c = level.items[index];
    // A character that does not animate has no state to steer.
    if (!level.animations.inRange(c.currentAnimation)) return;
    const int32_t s = level.animations[c.currentAnimation].stateId;
    auto held = [keys](int key) { return keys[key] > 5; };
    const bool up = held(VK_UP), down = held(VK_DOWN), left = held(VK_LEFT), right = held(VK_RIGHT);
    const bool shift = held(VK_LSHIFT), alt = held(VK_MENU), ctrl = held(VK_CONTROL), end = held(VK_END);

    // -1 asks for no change; zero cannot mean that, because kWalk is 0.
    int32_t goal = -1;
    // Y grows downwards, so a large positive velocity is a fall. On the ground standing is the
    // default, which is how releasing the keys ends a run.
    if (!c.onGround && c.velocity.y > 50) goal = kFall;
    if (c.onGround) goal = kStand;
    auto turn = [&](float degrees) { turnCharacter(level, degrees); };
    switch (s) {
    case kWalk:
        if (up && !shift) goal = kRun;
        if (up && shift) goal = kWalk;
        if (left) turn(-1.0f);
        if (right) turn(1.0f);
        // moveForward doubles its distance, so this asks for half the speed per frame: speed 40
        // passes 10 and sets the target 20 units ahead.
        moveForward(level, c.speed * 0.25f);
        break;
    case kRun:
        if (up && !shift) goal = kRun;
        if (up && shift) goal = kWalk;
        if (alt && c.onGround) goal = kForwardJump;
        if (left) turn(-2.0f);
        if (right) turn(2.0f);
        moveForward(level, c.speed / 3.0f);
        break;
    case kStand:
        // Each test that holds overwrites the goal, so the later line wins: up with alt ends as
        // kJumpReady, and End beats them all.
        if (held('Z')) goal = kRoll;
        if (ctrl) goal = kCrouch;
        if (up && !shift) goal = kRun;
        if (up && shift) goal = kWalk;
        if (down && !shift) goal = kRunBack;
        if (down && shift) goal = kWalkBack;
        if (left && shift) goal = kStepLeft;
        if (right && shift) goal = kStepRight;
        if (left && !shift) goal = kTurnLeft;
        if (right && !shift) goal = kTurnRight;
        if (alt) goal = kJumpReady;
        if (end) goal = kTurnRight;
        break;
    case kForwardJump:
        // A run is asked for only on the way down and near the floor; heightAboveFloor is what the
        // last stepCharacter measured.
        if (up && !shift && c.heightAboveFloor < 650 && c.velocity.y > 0) goal = kRun;
        if (ctrl) goal = kReach;
        moveForward(level, 20.0f);
        break;
    case kRunBack:
    case kWalkBack:
        if (down && shift) goal = kWalkBack;
        moveForward(level, -(c.speed * 0.5f));
        break;
    case kTurnLeft:
    case kTurnRight:
        if (left && !shift) goal = kTurnLeft;
        if (right && !shift) goal = kTurnRight;
        if (up && !shift) goal = kRun;
        if (up && shift) goal = kWalk;
        if (end) goal = kFastTurn;
        // The turn follows the state that plays, not the keys, so it goes on until the animation
        // changes.
        turn(s == kTurnLeft ? -2.0f : 2.0f);
        break;
    case kReach: moveForward(level, 20.0f); break;
    case kJumpReady:
        if (up) goal = kForwardJump;
        if (down) goal = kBackJump;
        if (left) goal = kLeftJump;
        if (right) goal = kRightJump;
        sim.jumpCounter = 0;
        break;
    case kFastTurn:
        if (end) goal = kFastTurn;
        break;
    case kStepRight: moveSideways(level, -c.speed); break;
    case kStepLeft: moveSideways(level, c.speed); break;
    case kBackJump: moveForward(level, -20.0f); break;
    case kRightJump: moveSideways(level, -33.0f); break;
    case kLeftJump: moveSideways(level, 33.0f); break;
    case kUpJump:
        // The upward push is given on the first frame only; repeated each frame it would undo
        // gravity. kJumpReady zeroes the counter for this.
        if (sim.jumpCounter == 0) c.velocity.y = -75.0f;
        ++sim.jumpCounter;
        break;
    default: break;
    }
    // Asking for the state already playing could restart its animation. A goal that no dispatch
    // accepts at this frame is dropped and chosen afresh on the next call.
    if (goal >= 0 && goal != s) changeAnimationState(level, sim.commandLog, index, goal);
}

void placeCharacterAtCamera(Level &level, const Camera &camera) {
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return;
    Item &c = level.items[index];
    c.position = c.targetPosition = camera.position;
    // With room -1 stepCharacter finds no sector, so the character neither moves nor falls.
    c.room = (int16_t)findRoomAt(level, camera.position); // noRoom becomes -1
    c.angleDegrees = camera.yaw - 180.0f;
}
