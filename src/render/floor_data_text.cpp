// The floor-data read-out: the lines of the sector under the character as screen text.
#include "render/floor_data_text.h"

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "sim/animation_readout.h"
#include "sim/floor_data.h"

void describeFloorData(const Level &level, Engine &engine, uint32_t index) {
    // The text needs its glyph texture, which the walk debug drawing had switched off.
    setTextureUnits(engine, true, false, false, false);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    if (index != 0) glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    // The lines are a debug row apart: at size 65 a line is twice that high and the
    // longest run off the right edge. One row high, they stay apart and inside the view.
    struct Sink {
        Engine *engine;
        float size;
    } sink{&engine, textSizeForLineHeight(engine, kDebugTextRow)};
    listFloorData(
        level, index,
        [](void *context, float x, float y, const char *text) {
            const Sink &s = *static_cast<Sink *>(context);
            // On a dark band, so that the line reads over any picture.
            float current[4];
            glGetFloatv(GL_CURRENT_COLOR, current);
            // Smaller where the line would run off the right edge of a narrow window.
            const float size = fittedTextSize(s.size, textWidth(*s.engine, text, s.size), 0.995f - x);
            drawTextBacking(*s.engine, x, y, textWidth(*s.engine, text, size), kDebugTextRow, 0.6f);
            glColor4fv(current);
            drawText(*s.engine, s.engine->defaultFont, text, x, y, size);
        },
        &sink);
}
