// The character's animation read-out drawn over the view, one line per debug row.
#include "render/animation_readout_text.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "sim/animation_readout.h"

namespace {
// A colour light enough to read on the dark band: the read-out's dark blue lines are mixed
// toward white; bright colours stay as they are.
void readableColour(const float c[4]) {
    const float luminance = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    const float lift = luminance < 0.55f ? 0.45f : 0;
    glColor4f(c[0] + (1 - c[0]) * lift, c[1] + (1 - c[1]) * lift, c[2] + (1 - c[2]) * lift, c[3]);
}

bool isShadow(const ReadoutText &t) { return t.colour[0] == 0 && t.colour[1] == 0 && t.colour[2] == 0; }
} // namespace

void drawCharacterAnimationReadout(const Level &level, const CommandLog &log, Engine &engine,
                                   int32_t itemIndex) {
    std::vector<ReadoutText> texts;
    characterAnimationReadout(level, log, true, itemIndex, texts);
    if (texts.empty() || !engine.contextAlive) return;
    // The text needs its glyph texture, which the walk debug drawing had switched off.
    setTextureUnits(engine, true, false, false, false);
    // The read-out's rows are 0.025 of the view apart and its state text takes two of them: at
    // size 65 a line of this font is 0.055 high and the state line is wider than the view, so
    // the rows would pile onto each other. The size is chosen so that a line is one row high.
    float size = textSizeForLineHeight(engine, kDebugTextRow);
    // In a narrow window the lines would run off the right edge at that size: all of them get
    // the size at which the widest fits.
    for (const ReadoutText &t : texts)
        if (!isShadow(t)) size = fittedTextSize(size, textWidth(engine, t.text.c_str(), size), 0.995f - t.x);
    // A little below the view's top edge, so that the first line never touches the title bar.
    const float drop = 0.006f;
    // Each line on a dark band (instead of the drop shadow), so that it reads over any wall.
    for (const ReadoutText &t : texts) {
        if (isShadow(t)) continue;
        const auto lines = static_cast<float>(1 + std::count(t.text.begin(), t.text.end(), '\n'));
        drawTextBacking(engine, t.x, t.y + drop, textWidth(engine, t.text.c_str(), size),
                        lines * lineAdvance(engine, engine.defaultFont, size), 0.6f);
    }
    for (const ReadoutText &t : texts) {
        if (isShadow(t)) continue;
        readableColour(t.colour);
        drawText(engine, engine.defaultFont, t.text.c_str(), t.x, t.y + drop, size);
    }
}
