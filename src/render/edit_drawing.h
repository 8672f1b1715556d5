// Edit-mode selection drawing: the edit keys (Ctrl cycles the gizmo, Alt turns the selection a
// quarter turn), the gizmo planes through the selected object and the selection box.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Level;

// Once per frame in edit mode: reads the edit keys, turns the selection on Alt, draws the gizmo.
void updateEditSelection(Level &level);
// The horizontal gizmo plane with its sector grid through `point`.
void drawGroundGizmo(Vec4 point);
// The vertical gizmo plane, turned to the quarter that faces the camera most.
void drawWallGizmo(Vec4 point, float cameraYaw);
// The selection box turned with the selected object about its placement.
void drawSelectionBox(Vec4 min, Vec4 max, Vec4 placement);

// The wall gizmo's angle in whole degrees for a camera yaw: a multiple of 90.
int32_t snapWallYaw(float cameraYaw);
// Alt: a quarter turn of the selected item and the selected static, and the selection box
// around the one turned last.
void turnSelection(Level &level);
