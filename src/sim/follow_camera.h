// The follow camera of walk mode: steers the free camera's targets to a point behind and above
// the character, looking at it, and keeps them in the level; the camera's own easing then
// glides the view there.
#pragma once

#include "base/vec4.h"

struct Level;
struct Camera;

constexpr float kFollowDistance = 1250.0f;
constexpr float kFollowHeight = 800.0f;
constexpr float kFollowEasing = 0.0955f; // share of the remaining way per frame
constexpr float kLookAtHeight = 750.0f;
// The camera keeps this far from walls, floors and ceilings: well beyond the view's near plane
// (1 unit), so no frame looks into solid geometry.
constexpr float kCameraMargin = 64.0f;
// Nearer to the character than this, the camera looks for room on another side of it.
constexpr float kRoomEnough = 512.0f;
// How near the view may come to the character's body (an upright stretch from its feet to the
// point the view looks at) on its way to the target.
constexpr float kBodyClearance = 256.0f;

// One step per frame (nothing without a character). The camera stops short of any wall, floor or
// ceiling between the character and its wanted place; a character outside every room is
// followed as it is.
void followCamera(Level &level, Camera &camera);
// Home: the camera's targets straight to where the follow camera stands, or, without a
// character, to those of `start` (the camera as the level came in); the easing glides there.
void bringCameraHome(Level &level, Camera &camera, const Camera &start);
// Aims the camera's target yaw and pitch so that the view looks at a point, turning the shorter
// way.
void cameraLookAt(Camera &camera, Vec4 point);
