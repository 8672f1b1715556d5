// The floor-data read-out: the lines of the sector under the character as screen text.
#include "sim/floor_data.h"

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"

void describeFloorData(Level &level, uint32_t index) {
    if (!level.showDebugText || !level.engine || !level.engine->contextAlive) return;
    Engine &engine = *level.engine;
    // The text needs its glyph texture, which the character update had switched off.
    setTextureUnits(engine, true, false, false, false);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    if (index != 0) glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    listFloorData(
        level, index,
        [](void *context, float x, float y, const char *text) {
            drawTextF(*static_cast<Engine *>(context), x, y, 65.0f, "%s", text);
        },
        &engine);
}
