// The overview: a camera that shows a whole box (the rooms a level starts with) from above and
// to one side, the box filling the picture. No GL: it assumes the view the camera matrices load.
#pragma once

#include "base/vec4.h"

struct Level;

struct OverviewCamera {
    Vec4 position;
    float yaw = 0, pitch = 0; // degrees, as the free camera keeps them
};

// Looking down at the level at a slant, across its diagonal (near the start camera's heading).
constexpr float kOverviewYaw = -135.0f, kOverviewPitch = 35.0f;

// The camera at the overview's heading whose symmetric frustum (`fieldOfView` degrees from top
// to bottom, `aspect` = width / height) holds all eight corners of the box, as near as it can be:
// the box touches the frustum's sides on the axis that binds and is centred on the other.
OverviewCamera overviewCamera(Vec4 low, Vec4 high, float fieldOfView, float aspect);

// The box of what the level shows as it starts: the vertices of the rooms drawn before any flip
// (alternate rooms left out) and of the fifth generation's rooms. False when no room has any.
bool levelStartBox(const Level &level, Vec4 &low, Vec4 &high);
