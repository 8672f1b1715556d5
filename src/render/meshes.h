// Static meshes and movables: one mesh through its two cached batches, a movable posed along
// its mesh tree at one keyframe, room statics and the character item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/vec4.h"

struct EyeSpaceRecord;
struct Level;
struct LevelBuffers;
struct LevelRenderer;
struct PoseMatrix;

// Sets the object light, once the mesh stream has drawn what the old one lit.
void setMeshLight(LevelRenderer &renderer, Vec4 colour);

// Draws mesh `meshIndex` at the current matrix; the frame that builds its batches draws nothing.
// `lightingWord` -1 with a light per vertex bakes the mesh's own vertex lights.
void drawMesh(const Level &level, LevelRenderer &renderer, int32_t meshIndex, Vec4 colour,
              int32_t lightingWord);
// Draws mesh `meshIndex` posed on the CPU by `pose`: its opaque part, when given as `count`
// records moved into eye space ahead (`eyeSpace`), goes into the mesh stream, and is drawn on
// its own with the pose's matrix otherwise.
void drawPosedMesh(const Level &level, LevelRenderer &renderer, int32_t meshIndex, Vec4 colour,
                   int32_t lightingWord, const PoseMatrix &pose, const EyeSpaceRecord *eyeSpace,
                   size_t count);
// True when the mesh's opaque part is built and small enough for the mesh stream.
bool streamTakesMesh(const Level &level, const LevelBuffers &buffers, int32_t meshIndex);
// Poses and draws a movable at keyframe `frame` of `animation` (-1: its first keyframe).
void drawMovable(Level &level, LevelRenderer &renderer, int32_t movableIndex, int32_t animation,
                 int32_t frame, uint32_t mask, Vec4 colour, int32_t lightingWord);
// Poses a movable on the CPU from `base`, as drawMovable would: `visit(mesh, pose)` for each of
// its meshes in drawing order. False when the movable is not drawn at all.
bool poseMovable(const Level &level, int32_t movableIndex, int32_t animation, int32_t frame,
                 const PoseMatrix &base,
                 const std::function<void(int32_t mesh, const PoseMatrix &pose)> &visit);
void drawRoomStatics(const Level &level, LevelRenderer &renderer, int32_t roomIndex, uint32_t mask);
void drawRoomStaticsTRC(const Level &level, LevelRenderer &renderer, int32_t roomIndex, uint32_t mask);
void drawCharacterItem(Level &level, LevelRenderer &renderer, uint32_t mask);
// How far from its origin any vertex of the movable can lie when posed at keyframe `frame` of
// `animation`, whatever the keyframe's rotations; -1 when that cannot be told (the keyframe is
// out of range, or a mesh's batches are not built yet).
float movableReach(const Level &level, const LevelBuffers &buffers, int32_t movableIndex, int32_t animation,
                   int32_t frame);
// The movable carrying the character's skin (joints = false) or joints in generations 3-5; 0 if none.
int32_t skinMovable(const Level &level, bool joints);
// The rotations of one mesh read from the keyframe words at `cursor` (advanced past them),
// as angles in degrees about y, x and z, in that order; `axes` says which of the three apply.
// False when the words run past the end of the frames.
struct MeshRotation {
    float y = 0, x = 0, z = 0;
    bool useY = false, useX = false, useZ = false;
};
bool readMeshRotation(const Level &level, int64_t &cursor, MeshRotation &out);
