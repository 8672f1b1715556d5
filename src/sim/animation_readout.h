// The animation inspector and the character's animation read-out.
#pragma once

#include <cstdint>

struct Level;

// Text over the 3D view about the character's animation state (nothing yet).
void drawCharacterAnimationReadout(Level &level, int32_t itemIndex);
