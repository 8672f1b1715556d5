// The level render driver: draws one frame of the loaded level into the bound render target.
#pragma once

#include "base/vec4.h"

#include <cstdint>

struct Level;
struct Engine;
struct Camera;

// One frame of the level: sky, rooms, statics, items, sprites, blended faces, the animated
// texture step, room boxes, the edit-mode drawing and the character update, in that order.
// The four camera vectors go only to the particle section, which draws nothing. False when
// there was no level to draw (none loaded, or a load holds the tables): the target is untouched.
bool RenderLevel(Level &level, Engine &engine, Vec4 position, Vec4 forward, Vec4 up, Vec4 side,
                 uint8_t drawSwitch3, uint8_t drawSwitch4, uint8_t textureUnit0);

// Projection and view for the sky: the camera's field of view at aspect 1, turned with the
// camera but never moved, so the sky keeps its place around the eye.
void setSkyView(Camera &camera);
// Fixed-function light 0 as a per-object colour multiplier of the vertex colours.
void setupSceneLighting();
void setObjectLight(Vec4 colour);
// One step of the level's animated texture ranges every 11 drawn frames.
void stepAnimatedTextures(Level &level);
// The 12 edges of a box in the current colour, line width 5.
void drawWireBox(Vec4 min, Vec4 max);

// Frames left until the next animated-texture step; lives for the process.
extern int32_t animatedTextureTimer;
// Steps taken so far: the picture changes with each.
extern uint32_t animatedTextureSteps;
