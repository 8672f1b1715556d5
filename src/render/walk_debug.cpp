// Walk mode's debug drawing: the sector view of the character's room and the floor-data text.
#include "render/walk_debug.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/floor_data_text.h"
#include "render/sector_debug.h"
#include "render/view_state.h"
#include "sim/animation.h"
#include "sim/sim_state.h"

void drawWalkDebug(Level &level, const SimState &sim, const ViewState &view, Engine &engine) {
    const int32_t index = findItemIndex(level, 0);
    // Both tests come before the first GL call, and the index test also guards the items lookup
    // for the room below.
    if (index < 0 || !engine.contextAlive) return;
    // Neither this state nor the line width is put back on return, so code that draws later must
    // set its own.
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE);
    setTextureUnits(engine, false, false, false, false);
    glLineWidth(2.0f);
    if (view.showSectorDebug) {
        drawSectorGrid(level, level.items[index].room);
        drawCharacterSectorPoints(level);
    }
    if (view.showDebugText) describeFloorData(level, engine, sim.characterFloorIndex);
}
