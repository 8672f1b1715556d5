// The walking character's per-frame update as the render driver runs it: the follow camera,
// the sector debug view, the step, and the floor-data read-out. GL only with a live context.
#include "render/character_update.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/profiler.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/floor_data_text.h"
#include "render/sector_debug.h"
#include "sim/animation.h"
#include "sim/collision.h"
#include "sim/floor_data.h"
#include "sim/follow_camera.h"

void updateCharacter(Level &level) {
    if (level.loadInProgress.load()) return;
    VX_PROFILE_SCOPE("LaraCam");
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return; // no character: walking does nothing, the free camera stays free
    Engine *engine = level.engine;
    const bool drawing = engine && engine->contextAlive;
    if (drawing) {
        setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE);
        setTextureUnits(*engine, false, false, false, false);
    }
    if (engine) followCamera(level, engine->camera);
    if (drawing) {
        glLineWidth(2.0f);
        if (level.showSectorDebug) {
            drawSectorGrid(level, level.items[index].room);
            drawCharacterSectorPoints(level);
        }
    }
    const uint32_t floorIndex = stepCharacter(level);
    if (drawing) describeFloorData(level, floorIndex);
}
