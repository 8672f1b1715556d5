// Debug overlay (draws nothing yet; it already eases the walk blend, which hands the view between
// the walking character and the free camera).
#include "render/debug_overlay.h"

#include "level/level.h"

void RenderDebug(Level &level, Engine &, Vec4, Vec4, Vec4, Vec4) {
    if (level.levelReady.load() && !level.hideShelves) level.walkBlend += (level.walkMode.load() - level.walkBlend) * 0.1f;
}
