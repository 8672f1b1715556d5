// The character's animation read-out drawn over the view.
#pragma once

#include <cstdint>

struct Level;

// Draws the read-out for the item (once per frame, before the item's tick), one line per row.
void drawCharacterAnimationReadout(Level &level, int32_t itemIndex);
