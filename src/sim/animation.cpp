// Animation playback: frame ticks and wraps, state changes through the level's dispatches and
// the animation commands. Every index from the level is checked before it is used.
#include "sim/animation.h"

#include <cstdio>

#include "level/level.h"

namespace {

// Entering an animation takes its speed and acceleration and restarts the counters.
void enterAnimation(Item &item, const Level &level, int32_t animation, int32_t frame) {
    const Animation &a = level.animations[animation];
    item.currentAnimation = animation;
    item.currentFrame = frame;
    item.speed = (float)a.speed;
    item.acceleration = a.acceleration;
    item.frameTick = 0;
    item.cycleFrame = 0;
}

// Operand words that follow each opcode.
int operandCount(uint16_t op) {
    switch (op) {
    case 0:
    case 2:
    case 5:
    case 6: return 2;
    case 1: return 3;
    case 3:
    case 4:
    case 7:
    case 14:
    case 15:
    case 16:
    case 23:
    case 24: return 0;
    default: return 3;
    }
}

} // namespace

int32_t findItemIndex(const Level &level, int16_t typeId) {
    for (int32_t i = 0; i < level.items.count(); ++i)
        if ((uint16_t)level.items[i].typeId == (uint16_t)typeId) return i;
    return -1;
}

int32_t itemIndexByType(const Level &level, int16_t typeId) {
    const int32_t i = findItemIndex(level, typeId);
    return i < 0 ? 0 : i;
}

void advanceItemAnimation(Level &level, int32_t itemIndex) {
    if (!level.items.inRange(itemIndex)) return;
    Item &item = level.items[itemIndex];
    const int32_t a = item.currentAnimation;
    if (!level.animations.inRange(a)) return;
    const Animation &current = level.animations[a];
    const int32_t n = current.nextAnimation;
    if (!level.animations.inRange(n)) return; // frozen: no tick, no frame change
    const Animation &next = level.animations[n];
    // Frame end is exclusive: a next frame at or past it, or before the start, names no
    // keyframe of the next animation, so the animation starts from its first one.
    int32_t nf = current.nextFrame;
    if (nf >= next.frameEnd || nf < next.frameStart) nf = next.frameStart;
    ++item.frameTick;
    ++item.cycleFrame;
    if (item.frameTick <= current.frameRate) return;
    item.speed += item.acceleration;
    ++item.currentFrame;
    item.frameTick = 0;
    if ((uint32_t)item.currentFrame >= (uint32_t)current.frameEnd) {
        item.cycleFrame = 0;
        item.currentFrame = nf;
        item.currentAnimation = n;
        item.speed = (float)next.speed;
        item.acceleration = next.acceleration;
    }
}

void changeAnimationState(Level &level, CommandLog &log, int32_t itemIndex, int32_t goalState) {
    if (!level.items.inRange(itemIndex)) return;
    Item &item = level.items[itemIndex];
    const int32_t a = item.currentAnimation;
    if (!level.animations.inRange(a)) return;
    const Animation &anim = level.animations[a];
    const int32_t e = anim.frameEnd;
    int32_t f = item.currentFrame;
    for (int32_t c = 0; c < anim.stateChangeCount; ++c) {
        const int32_t sc = anim.stateChangeIndex + c;
        if (!level.stateChanges.inRange(sc)) break;
        const StateChange &change = level.stateChanges[sc];
        if (change.stateId != goalState) continue;
        for (int32_t d = 0; d < change.dispatchCount; ++d) {
            const int32_t di = change.firstDispatch + d;
            if (!level.animDispatches.inRange(di)) break;
            const AnimDispatch &dispatch = level.animDispatches[di];
            int32_t lo = dispatch.lowFrame, hi = dispatch.highFrame;
            if (hi > e) lo = e - (hi - lo), hi = e;
            if (f > e) f = e;
            if (lo > f || f > hi + 1) continue;
            // A dispatch into no animation is not followed; a later one may still be.
            if (!level.animations.inRange(dispatch.nextAnimation)) continue;
            enterAnimation(item, level, dispatch.nextAnimation, dispatch.nextFrame);
            runAnimationCommands(level, log, dispatch.nextAnimation);
            return;
        }
    }
}

void runAnimationCommands(Level &level, CommandLog &log, int32_t animationIndex) {
    log.count = 0;
    if (!level.animations.inRange(animationIndex)) return;
    const Animation &anim = level.animations[animationIndex];
    const uint32_t words = (uint32_t)level.animCommands.count();
    uint32_t p = anim.commandIndex;
    for (int32_t i = 0; i < anim.commandCount && p < words; ++i) {
        const uint16_t op = (uint16_t)level.animCommands[(int32_t)p++];
        log.watchdog = 600;
        const int operands = operandCount(op);
        // A command cut off by the table's end is not applied; the walk ends there.
        if (p + (uint32_t)operands > words) break;
        const int16_t *operand = level.animCommands.data() + p;
        p += (uint32_t)operands;
        const char *label = "???";
        int32_t subOperation = 0;
        switch (op) {
        case 0:
        case 5: label = "Playsound"; break;
        case 1: label = "GrabPos-xyz"; break;
        case 2: {
            label = "GrabPos-yz";
            const int32_t c = findItemIndex(level, 0);
            if (c < 0) break; // no character to jump
            Item &character = level.items[c];
            character.targetPosition = character.position;
            character.velocity.y += (float)operand[0] * 2.0f / 3.0f;
            break;
        }
        case 6:
            label = "Misc";
            subOperation = (uint16_t)operand[1];
            break;
        default: break;
        }
        // The log holds 100 lines; further commands still act but are not logged.
        if (log.count < kCommandLogLines) {
            std::snprintf(log.lines[log.count], kCommandLogLineBytes, "%d op %d subop %d %s", i, op,
                          subOperation, label);
            ++log.count;
        }
    }
}

bool levelIsAnimating(const Level &level, float walkBlend) {
    if (walkBlend > 0.1f && findItemIndex(level, 0) >= 0) return true;
    for (const Item &item : level.items) {
        if (!level.animations.inRange(item.currentAnimation)) continue;
        const Animation &a = level.animations[item.currentAnimation];
        // One keyframe that leads back to itself never changes the picture.
        const bool still =
            a.nextAnimation == (uint32_t)item.currentAnimation && a.frameEnd <= a.frameStart + 1;
        if (!still && level.animations.inRange(a.nextAnimation)) return true;
    }
    return false;
}
