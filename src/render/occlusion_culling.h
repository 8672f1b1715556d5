// Occlusion culling: skipping the rooms, statics and items the walls hide, by occlusion
// queries against the depth drawn before them; the query pool and the rooms' rests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/vec4.h"

struct Level;
struct LevelRenderer;

// The statics and items of one room as one box: the union of the boxes of what would be drawn.
struct RoomContents {
    Vec4 min, max;
    bool any = false;
    bool untestable = false; // holds something whose extent is unknown: drawn whatever
    void add(Vec4 lo, Vec4 hi);
};

// What one frame's tests share: the rooms' contents, the camera, and the answers so far.
struct OcclusionFrame {
    bool on = false;
    int32_t count = 0; // rooms of the table in use
    std::vector<RoomContents> contents;
    float clip[16] = {};
    Vec4 eye;
    // Per room of the table in use: the room and all it holds, or only what it holds.
    std::vector<uint8_t> roomHidden, contentsHidden;
    int32_t hiddenRooms = 0, hiddenContents = 0;
};

// The nearest rooms are drawn first; then each further room is tested, as one box around its
// geometry and what it holds, against the depth they left, and once every room is drawn, the
// statics and items of each room, as one box around them. A test is an occlusion query that
// writes nothing: when no pixel of a box passes the depth test, nothing inside the box can pass
// it either (it lies behind the box's faces), so what the box holds is skipped. The answers are
// this frame's, read before anything in the box is drawn, so the picture is the one drawing
// everything gives.
// A box that reaches in front of the near plane is not tested (its clipped faces would leave a
// hole), nor one holding anything whose extent is not known yet. A room seen in view rests for
// a few frames before it is tested again; not testing only ever means drawing.
struct OcclusionCulling {
    bool enabled = true; // off: nothing is skipped for being hidden (the tests compare both pictures)
    // Testing makes the frame wait for the rooms to be drawn: with fewer statics and items in
    // view than this, the wait costs more than drawing them.
    int32_t worthFrom = 256;
    size_t occludingRooms = 8; // the nearest rooms drawn before the others are tested against them
    // Testing the further rooms makes the frame wait once more, for the nearest: a wait costs
    // about what 16 000 room vertices do on a software rasterizer, and a quarter or so of the
    // further rooms is hidden in a typical view, so with fewer vertices in them than this the
    // rooms are drawn untested (their contents are still tested).
    int32_t roomsWorthFrom = 65536;
    std::vector<uint32_t> queries; // the pool, grown to the most rooms tested at once
    // Per room: frames to go before contents, or the room, seen in view are tested again. Not
    // testing only ever means drawing, so a room seen lately is drawn without the cost of its
    // box for a few frames; a hidden room is tested every frame, as it must be to stay hidden.
    std::vector<uint8_t> rest, roomRest;
    // Frames to go before a view found with too little in it to test (fewer than worthFrom) is
    // looked at again.
    uint8_t sparseRest = 0;
    OcclusionFrame frame;
};

// Starts the frame's tests before the rooms are drawn, with the camera's matrices loaded: only
// while view culling is active (never in the first frame after a load, which builds every
// batch). The level's tables are held.
void beginOcclusionTests(LevelRenderer &renderer, const Level &level);
// How many of the rooms in view (`order`, nearest first) are drawn before the others are
// tested: all of them when the others are not worth a test.
size_t occludingRoomCount(const LevelRenderer &renderer, const Level &level,
                          const std::vector<int32_t> &order);
// Tests rooms order[from..] (in the table the level uses) against the depth drawn so far.
void testRooms(LevelRenderer &renderer, const Level &level, const std::vector<int32_t> &order, size_t from);
// True when `room` and everything in it are hidden in this frame.
bool roomHidden(const OcclusionCulling &occlusion, int32_t room);
// Tests the statics and items of the rooms that are not hidden against the depth all the rooms
// left. The rasterizer takes a while to answer: until it has, `meanwhile` is called for work of
// the CPU's own, as long as it returns true (it has more).
void testRoomContents(OcclusionCulling &occlusion, const std::function<bool()> &meanwhile);
// True when the statics and items of `room` are hidden in this frame.
bool roomContentsHidden(const OcclusionCulling &occlusion, int32_t room);
// Rooms hidden, and rooms whose contents were hidden (with the room or on their own), in the
// last frame that tested.
int32_t hiddenRoomCount(const OcclusionCulling &occlusion);
int32_t hiddenRoomContentsCount(const OcclusionCulling &occlusion);
// Forgets which rooms were seen and this frame's answers (the tables were emptied).
void forgetOcclusionHistory(OcclusionCulling &occlusion);
// Frees the query objects (before the GL context goes) and forgets which rooms were seen.
void releaseOcclusionQueries(OcclusionCulling &occlusion);
