// The free-fly view camera: eased position and angles, movement and view vectors. Its GL
// matrices are the engine's (engine/camera_matrices.h).
#pragma once

#include "base/vec4.h"

struct Camera {
    Vec4 position;           // eased position the view is drawn from
    Vec4 targetPosition;     // where the position eases to; movement changes this one
    float pitch = 0;         // degrees
    float targetPitch = -12; // the view swings into place over the first frames
    float yaw = 0;           // degrees, never wrapped
    float targetYaw = -146;
    float dragYawBase = 0; // taken when a left-button drag starts
    float dragPitchBase = 0;
    float speed = 1.0f / 60; // world units per key step; the loop sets 8 every frame
    Vec4 previousTargetPosition;
    float fieldOfView = 120; // degrees; the loop sets 90 every frame
    float aspect = 1.0f;
};

// Eases angles and position by `factor` (a fraction per frame).
void easeCamera(Camera &camera, float factor);
void moveCamera(Camera &camera, float distance);
void strafeCamera(Camera &camera, float distance);
// Straight up (a negative height: down), whatever the view's angles; y grows downwards.
void riseCamera(Camera &camera, float height);
Vec4 cameraForward(const Camera &camera);
Vec4 cameraSide(const Camera &camera);
Vec4 cameraUp(const Camera &camera);
