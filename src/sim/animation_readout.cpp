// The animation inspector and the character's animation read-out.
#include "sim/animation_readout.h"

void drawCharacterAnimationReadout(Level &, int32_t) {}
