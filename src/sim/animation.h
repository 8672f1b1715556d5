// Animation playback of items: the character lookup and one animation tick per drawn frame.
#pragma once

#include <cstdint>

struct Level;

// Index of the first item whose type id is `typeId` (compared as 16-bit values), else 0.
int32_t itemIndexByType(const Level &level, int16_t typeId);
// One animation tick of an item (nothing yet: the playback rules come with the animation work).
void advanceItemAnimation(Level &level, int32_t itemIndex);
