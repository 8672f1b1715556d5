// Edit-mode selection drawing: the gizmo planes through the selected object (horizontal, or
// vertical facing the camera) and the selection box.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Level;
struct EditState;

// The gizmo plane of the edit session's mode through the selected object, if any.
void drawEditGizmo(const Level &level, const EditState &edit, float cameraYaw);
// The horizontal gizmo plane with its sector grid through `point`.
void drawGroundGizmo(Vec4 point);
// The vertical gizmo plane, turned to the quarter that faces the camera most.
void drawWallGizmo(Vec4 point, float cameraYaw);
// The selection box turned with the selected object about its placement.
void drawSelectionBox(Vec4 min, Vec4 max, Vec4 placement);

// The wall gizmo's angle in whole degrees for a camera yaw: a multiple of 90.
int32_t snapWallYaw(float cameraYaw);
