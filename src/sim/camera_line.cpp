// The follow camera's line of sight through the rooms: open space by the sector heights, walls,
// doors and holes, and a line walked in short steps through it.
#include "sim/camera_line.h"

#include <algorithm>
#include <cmath>

#include "level/level.h"
#include "sim/collision.h"
#include "sim/floor_data.h"

namespace {

// Doors and holes a point may pass while its room is looked for: far more than a level stacks at
// one place, and a hostile loop of doors ends here.
constexpr int kMostRoomChanges = 8;
// Sectors are 1024 wide and steps 256 high: a step of the line, with the margin's probes around
// each point, passes nothing the view could get into.
constexpr float kLineStep = 64.0f;
constexpr int kMostLineSteps = 256; // a line across a whole level takes longer steps
constexpr int kRefinements = 6;     // halvings of the step that met the obstacle: to one unit

bool finite(Vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The room a door sector leads to, or -1.
int32_t doorOf(const Level &level, const Sector &s, int32_t room) {
    if (s.floorDataIndex == 0) return -1;
    FloorShape shape;
    shape.portalRoom = (uint16_t)room;
    if (!decodeFloorShape(level, s.floorDataIndex, shape)) return -1;
    const int32_t beyond = shape.portalRoom;
    return beyond != room && hasRoom(level, beyond) ? beyond : -1;
}

} // namespace

int32_t openRoomAt(const Level &level, int32_t room, Vec4 p) {
    if (!finite(p) || !hasRoom(level, room)) return kSolid;
    for (int changes = 0; changes < kMostRoomChanges; ++changes) {
        const Sector *s = gridSectorAt(level, room, p);
        if (!s) return kSolid;
        // A door's sector lies in both rooms; the room beyond holds its floor and ceiling, and the
        // line goes on from there.
        const int32_t beyond = doorOf(level, *s, room);
        if (beyond >= 0 && gridSectorAt(level, beyond, p)) {
            room = beyond;
            continue;
        }
        if (s->floor == kWallMarker || s->ceiling == kWallMarker) return kSolid;
        if (p.y > floorHeightAt(level, room, p)) {
            if (s->roomBelow == kNoRoomBelow || !hasRoom(level, s->roomBelow)) return kSolid;
            room = s->roomBelow;
            continue;
        }
        if (p.y < ceilingHeightAt(level, room, p)) {
            if (s->roomAbove == kNoRoomAbove || !hasRoom(level, s->roomAbove)) return kSolid;
            room = s->roomAbove;
            continue;
        }
        return room;
    }
    return kSolid;
}

namespace {

const Vec4 kAxes[6] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
// Towards the corners of a cube, so that the edge of a step or a door's lintel, beside and above
// the point at once, is found as well as a face straight ahead (0.7: about the margin away).
constexpr float kCorner = 0.7f;
const Vec4 kCorners[8] = {{kCorner, kCorner, kCorner, 0},   {kCorner, kCorner, -kCorner, 0},
                          {kCorner, -kCorner, kCorner, 0},  {kCorner, -kCorner, -kCorner, 0},
                          {-kCorner, kCorner, kCorner, 0},  {-kCorner, kCorner, -kCorner, 0},
                          {-kCorner, -kCorner, kCorner, 0}, {-kCorner, -kCorner, -kCorner, 0}};

} // namespace

int32_t clearRoomAt(const Level &level, int32_t room, Vec4 p, float margin) {
    const int32_t at = openRoomAt(level, room, p);
    if (at == kSolid || !(margin > 0)) return at;
    for (const Vec4 &axis : kAxes)
        if (openRoomAt(level, at, add(p, scale(axis, margin))) == kSolid) return kSolid;
    for (const Vec4 &corner : kCorners)
        if (openRoomAt(level, at, add(p, scale(corner, margin))) == kSolid) return kSolid;
    return at;
}

Vec4 awayFromSurfaces(const Level &level, int32_t room, Vec4 p, float margin) {
    const int32_t at = openRoomAt(level, room, p);
    if (at == kSolid || !(margin > 0)) return p;
    // A point moved to just the margin would fail the next test of it by a rounding: a little more.
    const float reach = margin * 1.25f;
    auto pushAway = [&](const Vec4 &direction) {
        if (openRoomAt(level, at, add(p, scale(direction, reach))) != kSolid) return;
        float open = 0, solid = reach; // how far along the direction the surface lies
        for (int k = 0; k < kRefinements; ++k) {
            const float mid = (open + solid) / 2;
            (openRoomAt(level, at, add(p, scale(direction, mid))) == kSolid ? solid : open) = mid;
        }
        const Vec4 moved = subtract(p, scale(direction, reach - open));
        if (openRoomAt(level, at, moved) != kSolid) p = moved;
    };
    for (const Vec4 &axis : kAxes)
        pushAway(axis);
    for (const Vec4 &corner : kCorners)
        pushAway(corner);
    return p;
}

CameraLine cameraLine(const Level &level, int32_t room, Vec4 from, Vec4 to, float margin) {
    CameraLine line;
    line.end = from;
    line.room = room;
    const Vec4 d = subtract(to, from);
    const float reach = length(d);
    if (!finite(from) || !std::isfinite(reach)) {
        line.blocked = true;
        return line;
    }
    auto at = [&](float t) { return add(from, scale(d, t)); };
    const int steps = (int)std::clamp(std::ceil(reach / kLineStep), 1.0f, (float)kMostLineSteps);
    float clear = 0; // the share of the line known to be clear
    for (int i = 1; i <= steps; ++i) {
        const float t = (float)i / (float)steps;
        const int32_t r = clearRoomAt(level, line.room, at(t), margin);
        if (r != kSolid) {
            clear = t, line.room = r;
            continue;
        }
        float solid = t;
        for (int k = 0; k < kRefinements; ++k) {
            const float mid = (clear + solid) / 2;
            const int32_t rm = clearRoomAt(level, line.room, at(mid), margin);
            if (rm == kSolid) {
                solid = mid;
            } else {
                clear = mid, line.room = rm;
            }
        }
        line.end = clear > 0 ? at(clear) : from;
        line.blocked = true;
        return line;
    }
    line.end = to;
    return line;
}
