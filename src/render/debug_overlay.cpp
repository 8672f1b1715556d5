// Debug overlay (draws nothing yet).
#include "render/debug_overlay.h"

void RenderDebug(Level &, Engine &, Vec4, Vec4, Vec4, Vec4) {}
