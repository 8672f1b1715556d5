// The walking character's per-frame update as the render driver runs it: the follow camera,
// the sector debug view, the step, and the floor-data read-out.
#pragma once

struct Level;

// Draws only when the level has a live GL context.
void updateCharacter(Level &level);
