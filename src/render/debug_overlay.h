// The debug overlay: thumbnails, item labels, the edit-mode banner and the statistics line.
#pragma once

#include <cstdint>

#include "base/vec4.h"

struct Engine;
struct Level;
struct SimState;
struct ViewState;

// Rotation angles (degrees) of the two lists' thumbnails; every drawn card turns its list on.
extern float movableCardSpin, meshCardSpin;

// Drawn after the level, into the window: the side lists while the view is in edit mode, item
// labels, the statistics line and the "Edit Mode" banner, as the world and the view hold them.
void RenderDebug(Level &level, const SimState &sim, const ViewState &view, Engine &engine, Vec4 position,
                 Vec4 forward, Vec4 up, Vec4 side);

// One thumbnail, 1024 units ahead of the camera, `sideDistance` along -side and `row` along up.
void drawMovableCard(Level &level, Engine &engine, int32_t movableIndex, Vec4 position, Vec4 forward,
                     Vec4 side, Vec4 up, float sideDistance, float row);
void drawMeshCard(Level &level, Engine &engine, int32_t meshIndex, Vec4 position, Vec4 forward, Vec4 side,
                  Vec4 up, float sideDistance, float row);
// A filled rounded rectangle in normalized device coordinates at depth 0.1; leaves the
// projection at identity.
void drawRoundedRect(float centreX, float centreY, float width, float height, float radius,
                     const uint8_t colour[4]);

// What the overlay moves by itself (spinning thumbnails, sliding lists or banner); null when
// it holds still. Call with the tables held.
const char *overlayMotion(const Level &level, const SimState &sim, const ViewState &view);
