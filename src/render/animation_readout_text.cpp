// The character's animation read-out drawn over the view, one line per debug row.
#include "render/animation_readout_text.h"

#include <vector>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "sim/animation_readout.h"

void drawCharacterAnimationReadout(const Level &level, const CommandLog &log, Engine &engine,
                                   int32_t itemIndex) {
    std::vector<ReadoutText> texts;
    characterAnimationReadout(level, log, true, itemIndex, texts);
    if (texts.empty() || !engine.contextAlive) return;
    // The text needs its glyph texture, which the walk debug drawing had switched off.
    setTextureUnits(engine, true, false, false, false);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    // The read-out's rows are 0.025 of the view apart and its state text takes two of them: at
    // size 65 a line of this font is 0.055 high and the state line is wider than the view, so
    // the rows would pile onto each other. The size is chosen so that a line is one row high.
    const float size = textSizeForLineHeight(engine, kDebugTextRow);
    for (const ReadoutText &t : texts) {
        glColor4f(t.colour[0], t.colour[1], t.colour[2], t.colour[3]);
        drawTextF(engine, t.x, t.y, size, "%s", t.text.c_str());
    }
}
