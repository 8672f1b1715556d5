// The portal walk: from the room the eye is in, through the portals the view can see (narrowed
// to each portal's rectangle on the screen), to the rooms whose geometry can show. Portals are
// data from the file: the walk is only used when the level's portals are consistent, and the
// frame falls back to the frustum alone otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/vec4.h"

struct Level;

// What the consistency check found first.
enum class PortalFault {
    none,
    roomOutOfRange, // a portal leads to a room the table does not hold, or to its own room
    noPartner,      // the room it leads to has no portal leading back
    cornerOffBounds // a corner lies off its room's box
};
// Checks the portals of the rooms of generations 1 to 4; the room's bounds are its sector grid
// from its ceiling to its floor as its header gives them.
PortalFault checkPortals(const Level &level);

struct PortalWalk {
    bool enabled = true; // off: only the frustum and the occlusion tests cull rooms
    bool active = false; // this frame's walk holds
    uint32_t checkedSerial = 0;
    bool checked = false, usable = false; // the level's portals were checked, and hold
    std::vector<uint8_t> reached;         // per room of the room table
    struct Rect {
        float x0, y0, x1, y1;
    };
    // Per room: the screen rectangles it is seen through so far, a few apart rather than one
    // around them all (a room seen through two doors far apart is not seen between them).
    static constexpr size_t kRectsPerRoom = 4;
    std::vector<std::vector<Rect>> seen;
    struct Step {
        int32_t room;
        Rect through;
    };
    std::vector<Step> queue;
    // The boxes of the rooms (from the check), and of those reached (while active).
    std::vector<std::pair<Vec4, Vec4>> roomBoxes, reachedBoxes;
};

// Walks the level's rooms for this frame, with the camera's clip matrix (projection times
// model-view) and eye. Inactive when the portals were found inconsistent, the eye is in no
// room, or the level's rooms are of the fifth generation. Besides the check, a level whose rooms
// have alternates (flip maps), or of several rooms one without a portal, is not walked.
void walkPortals(PortalWalk &walk, const Level &level, const float clip[16], Vec4 eye);
// Forgets the check (the tables were emptied).
void forgetPortalWalk(PortalWalk &walk);
// True unless this frame's walk holds and did not reach the room.
bool roomReached(const PortalWalk &walk, int32_t room);
// False when this frame's walk holds and the box meets rooms, but none it reached. Whatever can
// show lies in a room the walk reached, so a static or an item standing in a room the walk did
// not reach still shows where it reaches into one it did (the rooms may overlap by their walls);
// one outside every room might show through a clear texel of a wall, so it is kept.
bool boxMeetsReachedRoom(const PortalWalk &walk, Vec4 min, Vec4 max);
