// The view camera's projection and view matrices in GL.
#pragma once

#include "base/camera.h"

// Eases angles and position by `factor` (a fraction per frame) and loads the projection and
// view matrices.
void updateCamera(Camera &camera, float factor);
// Projection (aspect 1, near 1, far 1000000) and view (roll 180, -pitch, -yaw, -position).
void loadCameraMatrices(Camera &camera);
// The same without the camera's position, so the sky keeps its place around the eye.
void loadSkyMatrices(Camera &camera);
