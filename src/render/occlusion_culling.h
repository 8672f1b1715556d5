// Skipping what the walls hide. The nearest rooms are drawn first; then each further room is
// tested, as one box around its geometry and what it holds, against the depth they left, and
// once every room is drawn, the statics and items of each room, as one box around them. A test
// is an occlusion query that writes nothing: when no pixel of a box passes the depth test,
// nothing inside the box can pass it either (it lies behind the box's faces), so what the box
// holds is skipped. The answers are this frame's, read before anything in the box is drawn, so
// the picture is the one drawing everything gives.
// A box that reaches in front of the near plane is not tested (its clipped faces would leave a
// hole), nor one holding anything whose extent is not known yet. A room seen in view rests for
// a few frames before it is tested again; not testing only ever means drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Level;

// Off: nothing is skipped for being hidden (the tests compare both pictures).
extern bool occlusionCullingEnabled;
// Testing makes the frame wait for the rooms to be drawn: with fewer statics and items in view
// than this, the wait costs more than drawing them.
extern int32_t occlusionWorthFrom;
// The nearest rooms drawn before the others are tested against them.
extern size_t occludingRooms;

// Starts the frame's tests before the rooms are drawn, with the camera's matrices loaded: only
// while view culling is active (never in the first frame after a load, which builds every
// batch). The level's tables are held.
void beginOcclusionTests(const Level &level);
// How many of the rooms in view, nearest first, are drawn before the others are tested.
size_t occludingRoomCount(size_t roomsInView);
// Tests rooms order[from..] (in the table the level uses) against the depth drawn so far.
void testRooms(const Level &level, const std::vector<int32_t> &order, size_t from);
// True when `room` and everything in it are hidden in this frame.
bool roomHidden(int32_t room);
// Tests the statics and items of the rooms that are not hidden against the depth all the rooms
// left.
void testRoomContents();
// True when the statics and items of `room` are hidden in this frame.
bool roomContentsHidden(int32_t room);
// Rooms hidden, and rooms whose contents were hidden (with the room or on their own), in the
// last frame that tested.
int32_t hiddenRoomCount();
int32_t hiddenRoomContentsCount();
// Frees the query objects (before the GL context goes) and forgets which rooms were seen.
void releaseOcclusionQueries();
