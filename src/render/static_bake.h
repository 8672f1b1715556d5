// Room statics baked into the room's own batches: their meshes' opaque records moved to their
// places in the level once, so that a room's statics cost one draw per object light.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dynarray.h"
#include "base/vec4.h"
#include "render/render_buffers.h"

struct Level;
struct LevelRenderer;
struct RoomStatic;

// One batch per object light the room's statics are lit with, in the order they first use it.
struct StaticBake {
    struct Part {
        Vec4 light;
        VertexBatch batch; // 36-byte records in level coordinates
    };
    bool built = false;
    uint64_t signature = 0; // of the placements it was built from
    int32_t used = 0;       // parts in use; the others keep their buffers for the next rebuild
    std::vector<Part> parts;
};

// Statics only move in edit mode, and nothing tells the renderer when: each frame compares a
// room's placements (mesh, place, turn, colour) with those its bake was built from, and builds
// it again when they differ.
struct StaticBakes {
    bool enabled = true; // off: every static is drawn on its own (the tests compare both pictures)
    std::vector<StaticBake> rooms[2]; // by room index of the room table and of the fifth generation's
};

// Draws the statics of a room from its bake, rebuilt first when they changed. False when the
// room cannot be baked (a mesh not built yet, one with an additive part, baking off, buffer draws
// being recorded): the caller draws them one by one. `lit`: each static's own colour is the
// object light (the fifth generation's statics keep the light in force).
bool drawBakedStatics(const Level &level, LevelRenderer &renderer, bool fifth, int32_t room,
                      const DynArray<RoomStatic> &statics, bool lit);
// Forgets every bake (their buffers go with the level's other buffers).
void forgetStaticBakes(StaticBakes &bakes);
