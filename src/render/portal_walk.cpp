// A portal record holds the room it leads to, its normal (pointing into its own room) and four
// corners, all in its room's coordinates (x and z from the room's origin, y as in the level).
#include "render/portal_walk.h"

#include "level/level.h"
#include "sim/flip_map.h"

#include <algorithm>

namespace {
// Corners may lie this far outside their room's box.
constexpr float kBoundsSlack = 1;
// Screen rectangles grow by this much (in normalised device units) against rounding.
constexpr float kScreenSlack = 0.01f;

Vec4 corner(const Room &room, const Portal &p, int k) {
    return make(static_cast<float>(p.values[3 + 3 * k]) + static_cast<float>(room.x),
                static_cast<float>(p.values[4 + 3 * k]),
                static_cast<float>(p.values[5 + 3 * k]) + static_cast<float>(room.z));
}

bool inside(Vec4 p, Vec4 min, Vec4 max, float slack) {
    return p.x >= min.x - slack && p.x <= max.x + slack && p.y >= min.y - slack && p.y <= max.y + slack &&
           p.z >= min.z - slack && p.z <= max.z + slack;
}

// A room's bounds: its sector grid, from its ceiling to its floor as the room header gives them.
void sectorBox(const Room &room, Vec4 &min, Vec4 &max) {
    const float top = static_cast<float>(std::min(room.yTop, room.yBottom)),
                bottom = static_cast<float>(std::max(room.yTop, room.yBottom));
    min = make(static_cast<float>(room.x), top, static_cast<float>(room.z));
    max = make(static_cast<float>(room.x) + 1024.0f * room.numX, bottom,
               static_cast<float>(room.z) + 1024.0f * room.numZ);
}

// The room's sector grid, and its vertices' box: a door sector's corners lie past the grid.
std::pair<Vec4, Vec4> roomBox(const Room &room) {
    Vec4 min, max;
    sectorBox(room, min, max);
    const Vec4 &lo = room.boundsMin, &hi = room.boundsMax;
    if (room.geometry.vertices.count() > 0 && lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)
        min = make(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)),
        max = make(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
    return {min, max};
}

bool leadsBack(const Room &to, int32_t from) {
    for (const Portal &q : to.portals)
        if (q.adjoiningRoom == from) return true;
    return false;
}
} // namespace

PortalFault checkPortals(const Level &level) {
    const int32_t n = level.rooms.count();
    for (int32_t i = 0; i < n; ++i) {
        const Room &room = level.rooms[i];
        Vec4 min, max;
        sectorBox(room, min, max);
        for (const Portal &p : room.portals) {
            const int32_t to = p.adjoiningRoom;
            if (!level.rooms.inRange(to) || to == i) return PortalFault::roomOutOfRange;
            if (!leadsBack(level.rooms[to], i)) return PortalFault::noPartner;
            for (int k = 0; k < 4; ++k)
                if (!inside(corner(room, p, k), min, max, kBoundsSlack)) return PortalFault::cornerOffBounds;
        }
    }
    return PortalFault::none;
}

void forgetPortalWalk(PortalWalk &walk) { walk.checked = walk.usable = walk.active = false; }

bool roomReached(const PortalWalk &walk, int32_t room) {
    return !walk.active || room < 0 || static_cast<size_t>(room) >= walk.reached.size() || walk.reached[room];
}

namespace {
using Rect = PortalWalk::Rect;

bool usableLevel(const Level &level) {
    if (level.rooms.count() == 0 || checkPortals(level) != PortalFault::none) return false;
    // A room of several with no portal at all could only be seen into through portals that are
    // missing from the file.
    for (int32_t i = 0; i < level.rooms.count(); ++i)
        if (validAlternateRoom(level, i) >= 0 || level.rooms[i].geometry.vertices.count() == 0 ||
            (level.rooms.count() > 1 && level.rooms[i].portals.count() == 0))
            return false;
    return true;
}

// The portal's rectangle on the screen within `within`; false when none of it shows there. A
// portal reaching behind the eye keeps all of `within`.
bool portalRect(const Room &room, const Portal &p, const float m[16], const Rect &within, Rect &out) {
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (int k = 0; k < 4; ++k) {
        const Vec4 c = corner(room, p, k);
        const float w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
        if (w <= 1e-3f) {
            out = within;
            return true;
        }
        const float x = (m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12]) / w;
        const float y = (m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13]) / w;
        r = Rect{std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
    }
    out = Rect{std::max(r.x0 - kScreenSlack, within.x0), std::max(r.y0 - kScreenSlack, within.y0),
               std::min(r.x1 + kScreenSlack, within.x1), std::min(r.y1 + kScreenSlack, within.y1)};
    return out.x0 < out.x1 && out.y0 < out.y1;
}

// The eye is on the side of the portal's plane its normal points to (or on the plane).
bool facesEye(const Room &room, const Portal &p, Vec4 eye) {
    const Vec4 c = corner(room, p, 0);
    return p.values[0] * (eye.x - c.x) + p.values[1] * (eye.y - c.y) + p.values[2] * (eye.z - c.z) >= 0;
}

bool covers(const Rect &a, const Rect &b) {
    return a.x0 <= b.x0 && a.y0 <= b.y0 && a.x1 >= b.x1 && a.y1 >= b.y1;
}
} // namespace

void walkPortals(PortalWalk &walk, const Level &level, const float clip[16], Vec4 eye) {
    walk.active = false;
    if (!walk.enabled) return;
    if (!walk.checked || walk.checkedSerial != level.loadSerial) {
        walk.usable = usableLevel(level);
        walk.checked = true;
        walk.checkedSerial = level.loadSerial;
        walk.roomBoxes.clear();
        for (const Room &room : level.rooms)
            walk.roomBoxes.push_back(roomBox(room));
    }
    if (!walk.usable) return;
    const size_t n = static_cast<size_t>(level.rooms.count());
    walk.reached.assign(n, 0);
    walk.seen.resize(n);
    for (std::vector<Rect> &rects : walk.seen)
        rects.clear();
    walk.queue.clear();
    for (size_t i = 0; i < n; ++i) {
        Vec4 min, max;
        sectorBox(level.rooms[i], min, max);
        if (inside(eye, min, max, 0)) {
            walk.reached[i] = 1;
            walk.seen[i].push_back(Rect{-1, -1, 1, 1});
            walk.queue.push_back({static_cast<int32_t>(i), Rect{-1, -1, 1, 1}});
        }
    }
    if (walk.queue.empty()) return; // outside every room: the frustum alone decides
    // A room is walked again for each rectangle it is newly seen through; past this many walks
    // the frame gives up and culls by the frustum alone.
    const size_t budget = 8 * n + 64;
    for (size_t next = 0; next < walk.queue.size(); ++next) {
        const PortalWalk::Step step = walk.queue[next];
        const Room &room = level.rooms[step.room];
        for (const Portal &p : room.portals) {
            Rect r;
            if (!facesEye(room, p, eye) || !portalRect(room, p, clip, step.through, r)) continue;
            std::vector<Rect> &seen = walk.seen[p.adjoiningRoom];
            if (std::any_of(seen.begin(), seen.end(), [&](const Rect &s) { return covers(s, r); })) continue;
            if (seen.size() >= PortalWalk::kRectsPerRoom) {
                // One rectangle around them all from here on: walked once more, through all of it.
                for (const Rect &s : seen)
                    r = Rect{std::min(s.x0, r.x0), std::min(s.y0, r.y0), std::max(s.x1, r.x1),
                             std::max(s.y1, r.y1)};
                seen.clear();
            }
            seen.push_back(r);
            walk.reached[p.adjoiningRoom] = 1;
            if (walk.queue.size() >= budget) return;
            walk.queue.push_back({p.adjoiningRoom, r});
        }
    }
    walk.reachedBoxes.clear();
    for (size_t i = 0; i < n; ++i)
        if (walk.reached[i]) walk.reachedBoxes.push_back(walk.roomBoxes[i]);
    walk.active = true;
}

bool boxMeetsReachedRoom(const PortalWalk &walk, Vec4 min, Vec4 max) {
    if (!walk.active) return true;
    auto meets = [&](const std::vector<std::pair<Vec4, Vec4>> &boxes) {
        for (const auto &[lo, hi] : boxes)
            if (min.x <= hi.x && max.x >= lo.x && min.y <= hi.y && max.y >= lo.y && min.z <= hi.z &&
                max.z >= lo.z)
                return true;
        return false;
    };
    return meets(walk.reachedBoxes) || !meets(walk.roomBoxes);
}
