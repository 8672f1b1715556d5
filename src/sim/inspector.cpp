// The animation inspector and the character's animation read-out.
#include "sim/inspector.h"

void drawCharacterAnimationReadout(Level &, int32_t) {}
