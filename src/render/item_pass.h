// The item pass: every item in view with a movable other than 0. With the mesh stream on, each
// item is posed on the CPU from the camera's matrix once a frame, ahead of its drawing while the
// frame waits for the occlusion tests' answers, or else when it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/mesh_batch.h"

struct Level;
struct LevelRenderer;

// One mesh of a posed item: its matrix and, when the stream takes it, its opaque records moved
// into eye space (records [first, first + count) of ItemPoses).
struct PosedMesh {
    int32_t mesh;
    bool streamed;
    uint32_t first, count;
    PoseMatrix pose;
};

// An item of the view: posed or not yet, and its meshes (meshes [first, end) of ItemPoses);
// `drawn` false when its movable is not drawn at all.
struct PosedItem {
    bool posed = false, drawn = false;
    uint32_t first = 0, end = 0;
};

struct ItemPoses {
    bool on = false;              // this frame's items are posed on the CPU
    PoseMatrix view{};            // the camera's modelview matrix
    EyeSpaceView sides{};         // what the posed records are tested against
    std::vector<PosedItem> items; // by entry of ViewCulling::items
    std::vector<PosedMesh> meshes;
    std::vector<EyeSpaceRecord> records;
    size_t ahead = 0; // the entry of ViewCulling::items to look at next for posing ahead
};

// Starts the frame's poses, after cullItems and with the camera's matrices loaded.
void beginItemPoses(LevelRenderer &renderer);
// Poses the next item in view that can be posed ahead of its drawing (its batches are built);
// false when none is left.
bool poseItemAhead(const Level &level, LevelRenderer &renderer);
// Draws every item in view whose room's contents are not hidden.
void drawItems(Level &level, LevelRenderer &renderer, uint32_t mask);
