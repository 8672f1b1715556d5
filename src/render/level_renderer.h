// What the renderer keeps for the level it draws: the atlas, the rooms' and meshes' buffers,
// the culling and mesh-stream state of the frames, and the overlay's card spins. The shell owns
// one beside its Level; its GL names are made and freed on the main thread only.
#pragma once

#include <cstdint>

#include "render/atlas.h"
#include "render/item_pass.h"
#include "render/mesh_batch.h"
#include "render/occlusion_culling.h"
#include "render/render_buffers.h"
#include "render/static_bake.h"
#include "render/view_culling.h"

struct Level;

struct LevelRenderer {
    Atlas atlas;
    LevelBuffers buffers; // by room and mesh index of the level's tables
    ViewCulling viewCulling;
    OcclusionCulling occlusion;
    MeshBatch meshBatch;
    ItemPoses itemPoses;                         // the frame's
    StaticBakes staticBakes;                     // by room: the statics in one batch per light
    float movableCardSpin = 0, meshCardSpin = 0; // degrees; every drawn card turns its list on
    uint32_t loadSerial = 0; // the Level's loadSerial the buffers and culling history belong to
};

// Frees the buffers and batches, forgets the culling history and starts the atlas's pages over:
// the level's tables are about to be emptied, or already were. The atlas texture stays.
void forgetLevelTables(LevelRenderer &renderer);
// Forgets what was kept for earlier tables when the level was reset since it was last seen.
// Every entry point that draws or uploads calls it with the tables held.
void followLevel(LevelRenderer &renderer, const Level &level);
// Tear-down, before the GL context goes: the atlas, the buffers and the occlusion queries.
void releaseLevelRenderer(LevelRenderer &renderer);
