// The level render driver: draws one frame of the loaded level into the bound render target.
#pragma once

#include "base/vec4.h"

#include <cstdint>

struct Engine;
struct Level;
struct LevelRenderer;
struct SimState;
struct ViewState;

// One frame of the level as the world holds it: sky, rooms, statics, items, sprites, blended
// faces, then the edit selection, room boxes and walk mode's debug views. `levelTextures` is
// texture unit 0. False when there was no level to draw (none loaded, or a load holds the
// tables): the target is untouched. What is built for the tables is kept in `renderer`.
bool RenderLevel(Level &level, LevelRenderer &renderer, const SimState &sim, const ViewState &view,
                 Engine &engine, bool levelTextures);

// Fixed-function light 0 as a per-object colour multiplier of the vertex colours. A mesh drawn
// into the stream tells the stream before the light changes (meshBatchLightChanging).
void setupSceneLighting();
void setObjectLight(Vec4 colour);
// The 12 edges of a box in the current colour, line width 5.
void drawWireBox(Vec4 min, Vec4 max);
