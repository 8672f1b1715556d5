// Skipping what the walls hide. Once the rooms are drawn, the depth buffer holds every wall,
// floor and ceiling in view. For each room, one box around its statics and items in view is
// drawn against it as an occlusion query that writes nothing; when no pixel of the box passes
// the depth test, nothing inside the box can pass it either (it lies behind the box's faces),
// so the room's statics and items are skipped. The answers are this frame's, read before the
// statics are drawn, so the picture is the one drawing everything gives.
// A box that reaches in front of the near plane is not tested (its clipped faces would leave a
// hole), nor one holding anything whose extent is not known yet.
#pragma once

#include <cstdint>

struct Level;

// Off: nothing is skipped for being hidden (the tests compare both pictures).
extern bool occlusionCullingEnabled;
// Testing makes the frame wait for the rooms to be drawn: with fewer statics and items in view
// than this, the wait costs more than drawing them.
extern int32_t occlusionWorthFrom;

// Tests the rooms' contents against the depth the rooms left, with the camera's matrices
// loaded. Only while view culling is active (never in the first frame after a load, which
// builds every batch). The level's tables are held.
void testRoomContents(const Level &level);
// True when the statics and items of `room` (in the room table the level uses) are hidden in
// this frame.
bool roomContentsHidden(int32_t room);
// Rooms whose contents were hidden in the last frame that tested.
int32_t hiddenRoomContentsCount();
// Frees the query objects (before the GL context goes).
void releaseOcclusionQueries();
