// Collision and floor heights on the sector grids, and the character's step: room change
// through portals, movement with sliding, gravity, landing. Every index from the level is
// checked, and no coordinate, however large, reaches integer arithmetic unbounded.
#include "sim/collision.h"

#include <cmath>

#include "level/level.h"
#include "sim/animation.h"
#include "sim/floor_data.h"

namespace {

// Whole units of a coordinate (truncated towards zero), held within +-10^9 so that a hostile
// speed cannot overflow the sector arithmetic; not-a-number counts as 0.
int64_t wholeUnits(float v) {
    if (!(v == v)) return 0;
    if (v > 1.0e9f) return 1000000000;
    if (v < -1.0e9f) return -1000000000;
    return (int64_t)v;
}

bool finite(Vec4 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool fifthGeneration(const Level &level) { return level.generation == 5; }

int32_t roomTableCount(const Level &level) {
    return fifthGeneration(level) ? level.roomsTRC.count() : level.rooms.count();
}

const DynArray<Sector> *roomSectors(const Level &level, int32_t room) {
    if ((uint32_t)room >= (uint32_t)roomTableCount(level)) return nullptr;
    return fifthGeneration(level) ? &level.roomsTRC[room].sectors : &level.rooms[room].sectors;
}

// The sector under the position, or null.
const Sector *sectorAt(const Level &level, int32_t room, Vec4 position) {
    const uint32_t s = sectorIndexAt(level, room, position);
    const DynArray<Sector> *sectors = roomSectors(level, room);
    if (!sectors || s >= (uint32_t)sectors->count()) return nullptr;
    return &(*sectors)[(int32_t)s];
}

void setColour(uint8_t colour[4], uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!colour) return;
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
}

// The shape of the sector under the position, followed through one portal the way the floor
// and ceiling queries need it. False when there is no sector.
struct SurfaceQuery {
    const Sector *sector = nullptr;
    Vec4 local;
    FloorShape shape;
    bool hasFunctions = false;
};

bool querySurface(const Level &level, int32_t room, Vec4 position, SurfaceQuery &q) {
    q.sector = sectorAt(level, room, position);
    if (!q.sector) return false;
    q.local = sectorLocal(level, room, position);
    if (q.sector->floorDataIndex == 0) return true;
    q.hasFunctions = true;
    q.shape.portalRoom = (uint16_t)room;
    if (decodeFloorShape(level, q.sector->floorDataIndex, q.shape)) {
        const int32_t portalRoom = q.shape.portalRoom;
        if (const Sector *beyond = sectorAt(level, portalRoom, position)) {
            if (beyond->floorDataIndex != 0) decodeFloorShape(level, beyond->floorDataIndex, q.shape);
            q.sector = beyond;
            q.local = sectorLocal(level, portalRoom, position);
        }
    }
    return true;
}

} // namespace

uint32_t findRoomAt(const Level &level, Vec4 p) {
    auto inside = [&p](Vec4 lo, Vec4 hi) {
        return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z;
    };
    if (fifthGeneration(level)) {
        for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
            if (inside(level.roomsTRC[i].boundsMin, level.roomsTRC[i].boundsMax)) return (uint32_t)i;
    } else {
        for (int32_t i = 0; i < level.rooms.count(); ++i)
            if (inside(level.rooms[i].boundsMin, level.rooms[i].boundsMax)) return (uint32_t)i;
    }
    return noRoom;
}

Vec4 roomOrigin(const Level &level, int32_t room) {
    if ((uint32_t)room >= (uint32_t)roomTableCount(level)) return Vec4{};
    if (fifthGeneration(level)) return make(level.roomsTRC[room].roomX, 0, level.roomsTRC[room].roomZ, 0);
    return make((float)level.rooms[room].x, 0, (float)level.rooms[room].z, 0);
}

uint32_t sectorCount(const Level &level, int32_t room) {
    const DynArray<Sector> *sectors = roomSectors(level, room);
    return sectors ? (uint32_t)sectors->count() : 0;
}

namespace {

// The index of the sector under the position; false outside the room's grid (or its stored
// sectors).
bool gridIndex(const Level &level, int32_t room, Vec4 position, int64_t &index, int64_t &stored) {
    stored = 0;
    if ((uint32_t)room >= (uint32_t)roomTableCount(level)) return false;
    int64_t originX, originZ, numX, numZ;
    if (fifthGeneration(level)) {
        const RoomTRC &r = level.roomsTRC[room];
        originX = wholeUnits(r.roomX), originZ = wholeUnits(r.roomZ);
        numX = r.numX, numZ = r.numZ, stored = r.sectors.count();
    } else {
        const Room &r = level.rooms[room];
        originX = r.x, originZ = r.z;
        numX = r.numX, numZ = r.numZ, stored = r.sectors.count();
    }
    const int64_t qx = wholeUnits(position.x) - originX, qz = wholeUnits(position.z) - originZ;
    // Column and row are tested apart, and a point before the grid's corner is outside it
    // (division alone would round -100 into column 0, or spill a deep z into the next column).
    const bool inside = qx >= 0 && qz >= 0 && qx / 1024 < numX && qz / 1024 < numZ;
    index = numZ * (qx / 1024) + qz / 1024;
    // A grid that claims more sectors than the room stored is only as large as what is stored.
    return inside && index < stored;
}

} // namespace

uint32_t sectorIndexAt(const Level &level, int32_t room, Vec4 position) {
    int64_t index, stored;
    if (gridIndex(level, room, position, index, stored)) return (uint32_t)index;
    if (fifthGeneration(level) && stored > 0) return 0;
    return noSector;
}

const Sector *gridSectorAt(const Level &level, int32_t room, Vec4 position) {
    int64_t index, stored;
    if (!gridIndex(level, room, position, index, stored)) return nullptr;
    return &(*roomSectors(level, room))[(int32_t)index];
}

bool hasRoom(const Level &level, int64_t room) {
    return room >= 0 && room <= 32767 && room < roomTableCount(level);
}

Vec4 sectorLocal(const Level &level, int32_t room, Vec4 position) {
    const Vec4 q = subtract(position, roomOrigin(level, room));
    const float sx = (float)(wholeUnits(q.x) / 1024), sz = (float)(wholeUnits(q.z) / 1024);
    return make(q.x - 1024 * sx, q.y, q.z - 1024 * sz, q.w);
}

float surfaceOffset(int split, int slopeX, int slopeZ, const int16_t c[4], float lx, float lz,
                    uint8_t colour[4]) {
    const float ox =
        std::trunc(slopeX >= 0 ? -((1024 - lx) * (float)slopeX * 0.25f) : (float)slopeX * lx * 0.25f);
    const float oz =
        std::trunc(slopeZ >= 0 ? -((1024 - lz) * (float)slopeZ * 0.25f) : (float)slopeZ * lz * 0.25f);
    const float slope = -ox - oz;
    int base, dx, dz;
    if (split == 1) {
        if (lx > lz) {
            base = c[0], dx = c[2] - c[0], dz = c[3] - c[2];
            setColour(colour, 0, 16, 0, 31);
        } else {
            base = c[0], dx = c[3] - c[1], dz = c[1] - c[0];
            setColour(colour, 0, 0, 16, 31);
        }
    } else if (1024 - lz >= lx) {
        base = c[0], dx = c[2] - c[0], dz = c[1] - c[0];
        setColour(colour, 16, 16, 0, 31);
    } else {
        lx = 1024 - lx, lz = 1024 - lz;
        base = c[3], dx = c[1] - c[3], dz = c[2] - c[3];
        setColour(colour, 16, 16, 16, 31);
    }
    return slope + (float)base * 256 + (float)dx * lx * 0.25f + (float)dz * lz * 0.25f;
}

float floorHeightAt(const Level &level, int32_t room, Vec4 position, uint8_t colour[4]) {
    SurfaceQuery q;
    if (!querySurface(level, room, position, q)) return kNoFloor;
    const float floor = (float)q.sector->floor * 256;
    if (!q.hasFunctions) return floor;
    const FloorShape &s = q.shape;
    return floor +
           surfaceOffset(s.split, s.floorSlopeX, s.floorSlopeZ, s.floorCorners, q.local.x, q.local.z, colour);
}

float ceilingHeightAt(const Level &level, int32_t room, Vec4 position) {
    SurfaceQuery q;
    if (!querySurface(level, room, position, q)) return kNoCeiling;
    const float ceiling = (float)q.sector->ceiling * 256;
    if (!q.hasFunctions) return ceiling;
    const FloorShape &s = q.shape;
    // A ceiling's x slope runs the other way round from a floor's.
    return ceiling - surfaceOffset(s.ceilingSplit, -s.ceilingSlopeX, s.ceilingSlopeZ, s.ceilingCorners,
                                   q.local.x, q.local.z, nullptr);
}

bool canMoveToIn(const Level &level, int32_t room, Vec4 feeler, Vec4 start) {
    const Sector *s = sectorAt(level, room, feeler);
    if (!s) return false;
    if (s->floor == kWallMarker || s->ceiling == kWallMarker) return false;
    return floorHeightAt(level, room, feeler) - start.y >= -kHighestStep;
}

namespace {
// The character's room; room 0 when the level has no character.
int32_t characterRoom(const Level &level) {
    const int32_t i = findItemIndex(level, 0);
    return i < 0 ? 0 : level.items[i].room;
}
} // namespace

bool canMoveTo(Level &level, Vec4 feeler, Vec4 start) {
    return canMoveToIn(level, characterRoom(level), feeler, start);
}

Vec4 clampToRoom(const Level &level, int32_t room, Vec4 p) {
    if ((uint32_t)room >= (uint32_t)roomTableCount(level)) return p;
    const Vec4 lo = fifthGeneration(level) ? level.roomsTRC[room].boundsMin : level.rooms[room].boundsMin;
    const Vec4 hi = fifthGeneration(level) ? level.roomsTRC[room].boundsMax : level.rooms[room].boundsMax;
    // A room without geometry has no bounds (a point at the origin, or an inverted box in the
    // fifth generation): clamping into it would throw the character across the level.
    const bool noGeometry = fifthGeneration(level) ? false : level.rooms[room].geometry.vertices.count() == 0;
    if (noGeometry || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return p;
    auto clamp = [](float v, float a, float b) { return v < a ? a : (v > b ? b : v); };
    return make(clamp(p.x, lo.x, hi.x), clamp(p.y, lo.y, hi.y), clamp(p.z, lo.z, hi.z), p.w);
}

namespace {

// Towards the target position with a feeler 128 units ahead; a refused step slides along the
// blocked sector edge, keeping the part of the movement that stays inside the sector.
void moveTowardsTarget(const Level &level, Item &c, int32_t room) {
    Vec4 d = subtract(c.targetPosition, c.position);
    if (lengthSquared(d) > 0) d = normalise(d);
    const Vec4 back = scale(d, kFeelerReach);
    const Vec4 feeler = add(c.targetPosition, back);
    if (canMoveToIn(level, room, feeler, c.position)) {
        c.position = subtract(feeler, back);
        return;
    }
    const Vec4 l = sectorLocal(level, room, c.position);
    Vec4 corner = subtract(c.position, l);
    corner.y = 0;
    const Vec4 u = add(l, subtract(feeler, c.position));
    auto inside = [](float v) { return v > 1023 ? 1023.0f : (v < 0 ? 1.0f : v); };
    Vec4 a = u, b = u;
    a.x = inside(a.x);
    b.z = inside(b.z);
    a = add(a, corner);
    b = add(b, corner);
    if (canMoveToIn(level, room, a, c.position)) c.position = subtract(a, back);
    if (canMoveToIn(level, room, b, c.position)) c.position = subtract(b, back);
}

} // namespace

uint32_t stepCharacter(Level &level) {
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return 0;
    Item &c = level.items[index];
    const Vec4 start = c.position;
    if (!finite(c.position)) c.position = Vec4{};
    if (!finite(c.targetPosition)) c.targetPosition = c.position;
    if (!finite(c.velocity)) c.velocity = Vec4{};

    int32_t r = c.room;
    const Sector *sector = sectorAt(level, r, c.position);
    if (sector && sector->floor != kWallMarker) {
        uint8_t roomBelow = sector->roomBelow;
        if (sector->floorDataIndex != 0) {
            FloorShape shape;
            shape.portalRoom = (uint16_t)c.room;
            // A portal into a room the level does not have, or to a point outside the new
            // room's grid, is refused: the character stays in its room.
            if (decodeFloorShape(level, sector->floorDataIndex, shape) && hasRoom(level, shape.portalRoom)) {
                const int32_t next = shape.portalRoom;
                if (const Sector *there = sectorAt(level, next, c.position)) {
                    const bool wall = there->floor == kWallMarker;
                    if (wall || floorHeightAt(level, next, c.position) - c.position.y >= -kHighestStep) {
                        c.room = (int16_t)next;
                        roomBelow = there->roomBelow;
                    }
                }
            }
            r = c.room;
        }
        moveTowardsTarget(level, c, r);
        c.velocity.y += kGravity;
        c.position = add(c.position, c.velocity);
        const float f = floorHeightAt(level, c.room, c.position);
        c.onGround = 0;
        if (c.position.y >= f) {
            // A room below that the level does not have is no way down: the floor holds.
            if (roomBelow == kNoRoomBelow || !hasRoom(level, roomBelow)) {
                c.onGround = 1;
                c.position.y = f - 1.0f;
                c.velocity = Vec4{};
            } else {
                c.room = (int16_t)roomBelow;
            }
        }
        c.heightAboveFloor = (float)std::fabs(std::trunc((double)c.position.y - (double)f));
    }
    c.position = clampToRoom(level, c.room, c.position);
    if (!finite(c.position)) c.position = finite(start) ? start : Vec4{}, c.velocity = Vec4{};
    c.targetPosition = c.position;
    const Sector *under = sectorAt(level, r, c.position);
    return under ? under->floorDataIndex : 0;
}
