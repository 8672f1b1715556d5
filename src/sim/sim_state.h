// What the simulation keeps between frames beside the level's tables: walk or edit mode, the
// character's control counters and command log, the edit session, the animated textures' clock,
// the particles and where the camera stood as the level came in.
// The shell owns one, beside the level it simulates.
#pragma once

#include <cstdint>

#include "base/camera.h"
#include "base/vec4.h"
#include "sim/animation.h"
#include "sim/particles.h"

// Selection, pick point, drag state and side lists of the edit mode.
struct EditState {
    Vec4 selectionBoxMax, selectionBoxMin;
    Vec4 selectedPlacement; // w = minus the angle in degrees
    Vec4 pickPoint;
    Vec4 pickRayOrigin, pickRayDirection;
    int32_t selectedItem = -1;
    int32_t selectedStatic = -1;
    int32_t selectedStaticRoom = 0;
    Vec4 dragPoint, dragNormal;
    uint8_t dragHit = 0;
    uint8_t pickActive = 0;
    int32_t dragRoom = 0;
    int32_t listIndex = 0;
    uint8_t dragDoneThisFrame = 0;
    uint8_t pendingMovable = 0;
    uint8_t pendingMesh = 0;
    int32_t gizmoMode = 0; // 0 none, 1 the horizontal plane, 2 the vertical one
    // The side lists, in scroll units (300 a row): 1 the static meshes, 2 the movables. The
    // position eases toward the target.
    float scrollPosition1 = 0, scrollTarget1 = 0, scrollPosition2 = 0, scrollTarget2 = 0;
};

struct SimState {
    float walkMode = 1.0f;   // 1: the character walks and the camera follows it; 0: free camera
    float walkBlend = 1.0f;  // eases toward walkMode: above 0.1 the character steps, below 0.95 edit mode
    int32_t jumpCounter = 0; // frames spent in the jump's take-off since the last ready state
    CommandLog commandLog;
    EditState edit;
    uint32_t characterFloorIndex = 0; // floor data under the character after its last step
    int32_t animatedTextureTimer = 0; // frames until the animated textures step again
    uint32_t animatedTextureSteps = 0;
    ParticlePool particles;
    Camera startCamera; // the free camera as the level came in: Home goes back to it without a character
};
