// The renderer's per-level state: following the level's resets and the tear-down.
#include "render/level_renderer.h"

#include "level/level.h"

// Buffers, bakes and culling results are kept by room or mesh index, so after a reset they would
// describe the wrong objects.
void forgetLevelTables(LevelRenderer &renderer) {
    releaseLevelBuffers(renderer.buffers);
    forgetStaticBakes(renderer.staticBakes);
    forgetViewCulling(renderer.viewCulling);
    forgetOcclusionHistory(renderer.occlusion);
    renderer.atlas.pagesUploaded = 0;
}

void followLevel(LevelRenderer &renderer, const Level &level) {
    // Equal serials mean the same tables, so repeated calls cost one comparison.
    if (renderer.loadSerial == level.loadSerial) return;
    forgetLevelTables(renderer);
    renderer.loadSerial = level.loadSerial;
}

void releaseLevelRenderer(LevelRenderer &renderer) {
    forgetLevelTables(renderer);
    // forgetLevelTables keeps the atlas texture for reuse, so it is deleted separately.
    deleteAtlas(renderer.atlas);
    releaseOcclusionQueries(renderer.occlusion);
}
