// One frame of the world: the character's step and the follow camera, the items' animation
// ticks, the edit session, the character's control from this frame's keys, the animated
// textures. The loop calls it once per frame before drawing; the renderer only draws the result.
#pragma once

#include <cstdint>

struct Camera;
struct Level;
struct SimState;

// What the keys of this frame ask of the world.
struct WorldInput {
    const uint8_t *keys = nullptr; // key snapshot by virtual-key code (held: above 5); null: none held
    bool cycleGizmo = false;       // edit mode: the next gizmo plane
    bool turnSelection = false;    // edit mode: a quarter turn of the selection
};

// Advances one frame. Holds the level's tables while it reads them; while a load owns them only
// the walk/edit blend moves.
void stepWorld(Level &level, SimState &sim, Camera &camera, const WorldInput &input);

// One step of the animated texture ranges: every tenth call, each range's rectangles rotate
// their corners by one place.
void stepAnimatedTextures(Level &level, SimState &sim);
