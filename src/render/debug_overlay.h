// The debug overlay: thumbnails, item labels, the edit-mode banner and the statistics line.
#pragma once

#include "base/vec4.h"

struct Level;
struct Engine;

void RenderDebug(Level &level, Engine &engine, Vec4 position, Vec4 forward, Vec4 up, Vec4 side);
