// The debug overlay: thumbnails, item labels, the edit-mode banner and the statistics line.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Engine;
struct Level;
struct LevelRenderer;
struct SimState;
struct ViewState;

// Where the overlay may draw, in view fractions from the top: the picture between the cinema
// bars (`top`, `bottom`) and, below it, the foot the status lines keep (from `footTop` down).
// Side lists and item labels stay inside both; the statistics line sits just above the foot.
struct OverlayArea {
    float top = 0, bottom = 1, footTop = 1;
};

// Drawn after the level, into the window: the side lists while the view is in edit mode, item
// labels, the statistics line and the "Edit Mode" banner, as the world and the view hold them.
// The thumbnails draw with (and build into) the level's renderer and turn its card spins on.
void RenderDebug(Level &level, LevelRenderer &renderer, const SimState &sim, const ViewState &view,
                 Engine &engine, Vec4 position, Vec4 forward, Vec4 up, Vec4 side,
                 const OverlayArea &area = {});

// The rows of the window (pixels from the bottom, as glScissor counts them) a side list's
// thumbnails are kept in: its column, `sideDistance` world units to the side at the cards'
// distance, and between `top` and `bottom` (view fractions from the top). False when nothing of
// the column is left in the view.
struct ClipBox {
    int x = 0, y = 0, width = 0, height = 0;
};
bool sideListColumn(float sideDistance, float top, float bottom, int viewWidth, int viewHeight, ClipBox &box);
// A filled rounded rectangle in normalized device coordinates at depth 0.1; leaves the
// projection at identity.
void drawRoundedRect(float centreX, float centreY, float width, float height, float radius,
                     const uint8_t colour[4]);

// What the overlay moves by itself (spinning thumbnails, sliding lists or banner); null when
// it holds still. Call with the tables held.
const char *overlayMotion(const Level &level, const SimState &sim, const ViewState &view);
