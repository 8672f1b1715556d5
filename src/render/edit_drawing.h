// Edit-mode selection drawing: the edit keys, the gizmo planes and the selection box.
#pragma once

#include "base/vec4.h"

struct Level;

// Edit keys, selection turning and the gizmo (nothing yet).
void updateEditSelection(Level &level);
// The selection box turned with the selected object about its placement.
void drawSelectionBox(Vec4 min, Vec4 max, Vec4 placement);
