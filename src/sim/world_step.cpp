// The world step: the order in which one frame of the level's life happens.
#include "sim/world_step.h"

#include <cstring>

#include "level/level.h"
#include "level/level_guard.h"
#include "sim/animation.h"
#include "sim/character_control.h"
#include "sim/collision.h"
#include "sim/edit_mode.h"
#include "sim/follow_camera.h"
#include "sim/sim_state.h"

namespace {

// Walking below this blend is over (the character stands still); edit mode starts below kEditing.
constexpr float kWalking = 0.1f;
constexpr float kEditing = 0.95f;

void animateItems(Level &level, int32_t character) {
    for (int32_t i = 0; i < level.items.count(); ++i) {
        const Item &item = level.items[i];
        // Items without a movable hold no pose; the character's movable is the character's.
        const bool poses = item.movableIndex != -1 && item.movableIndex != 0;
        if (poses || i == character) advanceItemAnimation(level, i);
    }
}

} // namespace

void stepAnimatedTextures(Level &level, SimState &sim) {
    if (sim.animatedTextureTimer != 0) {
        --sim.animatedTextureTimer;
        return;
    }
    const int32_t words = level.animatedTextureCount < kAnimatedTextureWords ? level.animatedTextureCount
                                                                             : kAnimatedTextureWords;
    if (words < 1) return;
    const uint16_t *w = level.animatedTextures;
    DynArray<TextureRect> &rects = level.textureRects;
    int32_t at = 1;
    for (int32_t range = 0; range < w[0]; ++range) {
        if (at >= words) break;
        const int32_t n = w[at];
        // The walk never reads past the words the file gave.
        if (at + 1 + n >= words) break;
        const uint16_t *t = &w[at + 1];
        const bool firstOk = rects.inRange(t[0]);
        TextureCorner saved[4];
        if (firstOk) std::memcpy(saved, rects[t[0]].corners, sizeof saved);
        for (int32_t k = 1; k <= n; ++k)
            if (rects.inRange(t[k]) && rects.inRange(t[k - 1]))
                std::memcpy(rects[t[k - 1]].corners, rects[t[k]].corners, sizeof saved);
        if (n > 0 && firstOk && rects.inRange(t[n])) std::memcpy(rects[t[n]].corners, saved, sizeof saved);
        at += n + 2;
    }
    sim.animatedTextureTimer = 10;
    ++sim.animatedTextureSteps;
}

void stepWorld(Level &level, SimState &sim, Camera &camera, const WorldInput &input) {
    sim.walkBlend += (sim.walkMode - sim.walkBlend) * 0.1f;
    LevelReadGuard tables(level);
    if (!tables) return;

    const int32_t character = findItemIndex(level, 0);
    if (sim.walkBlend > kWalking && character >= 0) {
        followCamera(level, camera);
        sim.characterFloorIndex = stepCharacter(level);
    }
    animateItems(level, character);
    if (sim.commandLog.watchdog != 0) --sim.commandLog.watchdog;
    stepSideLists(level, sim.edit);
    if (sim.walkBlend < kEditing)
        stepEditSession(level, sim.edit, input.cycleGizmo, input.turnSelection);
    else
        sim.edit.gizmoMode = 0; // walking shows no gizmo, and the next edit session starts without one
    if (sim.walkMode > 0.0001f && input.keys) controlCharacter(level, sim, input.keys);
    stepAnimatedTextures(level, sim);
}
