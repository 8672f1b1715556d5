// Static meshes and movables: one mesh through its two cached batches, a movable posed along
// its mesh tree at one keyframe, room statics, the character item and the other items.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Level;
struct LevelBuffers;
struct LevelRenderer;

// Draws mesh `meshIndex` at the current matrix; the frame that builds its batches draws nothing.
// `lightingWord` -1 with a light per vertex bakes the mesh's own vertex lights.
void drawMesh(const Level &level, LevelRenderer &renderer, int32_t meshIndex, Vec4 colour,
              int32_t lightingWord);
// Poses and draws a movable at keyframe `frame` of `animation` (-1: its first keyframe).
void drawMovable(Level &level, LevelRenderer &renderer, int32_t movableIndex, int32_t animation,
                 int32_t frame, uint32_t mask, Vec4 colour, int32_t lightingWord);
void drawRoomStatics(const Level &level, LevelRenderer &renderer, int32_t roomIndex, uint32_t mask);
void drawRoomStaticsTRC(const Level &level, LevelRenderer &renderer, int32_t roomIndex, uint32_t mask);
void drawCharacterItem(Level &level, LevelRenderer &renderer, uint32_t mask);
// How far from its origin any vertex of the movable can lie when posed at keyframe `frame` of
// `animation`, whatever the keyframe's rotations; -1 when that cannot be told (the keyframe is
// out of range, or a mesh's batches are not built yet).
float movableReach(const Level &level, const LevelBuffers &buffers, int32_t movableIndex, int32_t animation,
                   int32_t frame);
// Every item in view with a movable other than 0.
void drawItems(Level &level, LevelRenderer &renderer, uint32_t mask);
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
