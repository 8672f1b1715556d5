// Collision and floor heights on hand-made rooms: sector lookup, slopes and corners, the step
// rule, the slide along a wall, falling, portals, the room below, and hostile positions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "level/level.h"
#include "sim/animation.h"
#include "sim/collision.h"
#include "sim/floor_data.h"

namespace {

// One step of the floor byte is 256 units and y grows downwards, so a smaller byte is a higher
// floor. Index 0 leads to the zero word the fixture puts first, and roomBelow 255 leaves the floor
// solid.
Sector sector(int8_t floor, uint16_t floorData = 0, uint8_t roomBelow = 255) {
    Sector s;
    s.floor = floor, s.ceiling = -8, s.floorDataIndex = floorData, s.roomBelow = roomBelow;
    return s;
}

// Rooms of numX x numZ sectors with floor byte 4 (y 1024) and ceiling -8 (y -2048), bounds from
// y -2048 to `bottom`; the character (type 0) stands in room 0 at `at`.
struct Fixture {
    std::unique_ptr<Level> level = std::make_unique<Level>();

    // The generation picks the room table that addRoom and at() use, so it has to be fixed before
    // a room is added.
    explicit Fixture(int generation = 4) {
        level->generation = generation;
        // Takes up word 0, so that index 0 can stand for a sector without floor data and
        // floorData() returns 1 or more.
        level->floorData.append(0);
        Item c;
        c.typeId = 0;
        // No such animation exists, so animation calls leave the character alone and these tests
        // see movement only.
        c.currentAnimation = -1;
        level->items.append(c);
    }
    // `x` and `z` are the world corner and the sizes count sectors of 1024 units. Returns the
    // index in the generation's own table. `bottom` sets only the bounds, so a test with a floor
    // below 1024 must pass a larger value.
    int addRoom(int x, int z, int numX, int numZ, float bottom = 1024) {
        const Vec4 lo = make((float)x, -2048, (float)z),
                   hi = make((float)(x + 1024 * numX), bottom, (float)(z + 1024 * numZ));
        if (level->generation == 5) {
            RoomTRC &r = level->roomsTRC.append(RoomTRC{});
            r.roomX = (float)x, r.roomZ = (float)z, r.numX = (uint16_t)numX, r.numZ = (uint16_t)numZ;
            for (int i = 0; i < numX * numZ; ++i)
                r.sectors.append(sector(4));
            r.boundsMin = lo, r.boundsMax = hi;
            return level->roomsTRC.count() - 1;
        }
        Room &r = level->rooms.append(Room{});
        r.x = x, r.z = z, r.numX = (uint16_t)numX, r.numZ = (uint16_t)numZ;
        r.geometry.vertices.append(RoomVertex{}); // a room with geometry has bounds
        for (int i = 0; i < numX * numZ; ++i)
            r.sectors.append(sector(4));
        r.boundsMin = lo, r.boundsMax = hi;
        return level->rooms.count() - 1;
    }
    // Sectors are stored column by column along x, with z running fastest: in a room of 3 x 2,
    // sector (1, 0) is number 2.
    Sector &at(int room, int sx, int sz) {
        if (level->generation == 5)
            return level->roomsTRC[room].sectors[sx * level->roomsTRC[room].numZ + sz];
        return level->rooms[room].sectors[sx * level->rooms[room].numZ + sz];
    }
    // Returns where the list starts, for use as a sector's floorDataIndex. In a new fixture the
    // first list starts at 1, and after two words the next starts at 3.
    uint16_t floorData(std::vector<uint16_t> words) {
        const uint16_t index = (uint16_t)level->floorData.count();
        for (uint16_t w : words)
            level->floorData.append(w);
        return index;
    }
    Item &character() { return level->items[0]; }
    // Setting the target too means no wanted movement is left over. Velocity and onGround are
    // kept, which matters when a test places the character a second time.
    void place(int room, Vec4 p) {
        character().room = (int16_t)room;
        character().position = character().targetPosition = p;
    }
    // One frame with the wanted movement `step` (as the controls would leave it).
    void frame(Vec4 step = {}) {
        // The target is rebuilt from the present position on each call, so steps a wall has
        // refused do not add up. Without a step only falling and room changes can move the
        // character.
        character().targetPosition = add(character().position, step);
        stepCharacter(*level);
    }
};

TEST(SimCollision, SurfaceOffsets) {
    struct Case {
        const char *name;
        int split, slopeX, slopeZ;
        std::vector<int16_t> corners;
        float lx, lz, offset;
        std::vector<uint8_t> colour;
    };
    // Slope 2 spans 2 * 256 = 512 over the sector, and its sign picks the side it starts from.
    // Slope z 1 at lz 513 gives 511 * 256 / 1024 = 127.75, cut to 127. A corner of 4 is 1024
    // units; at (768, 768) the point is halfway from the fold to that corner, so 512. The last
    // case adds 512 from the slope and 256 from the corners.
    const Case cases[] = {
        {"slope x 2 at lx 0 lies 512 lower", 0, 2, 0, {0, 0, 0, 0}, 0, 500, 512, {16, 16, 0, 31}},
        {"slope x 2 at lx 1024", 0, 2, 0, {0, 0, 0, 0}, 1024, 0, 0, {16, 16, 0, 31}},
        {"slope x -2 at lx 0", 0, -2, 0, {0, 0, 0, 0}, 0, 0, 0, {16, 16, 0, 31}},
        {"slope x -2 at lx 1024", 0, -2, 0, {0, 0, 0, 0}, 1024, 0, 512, {16, 16, 0, 31}},
        {"slope z 1 halfway, truncated", 0, 0, 1, {0, 0, 0, 0}, 0, 513, 127, {16, 16, 0, 31}},
        {"split 0 corner 3 up 4: flat half", 0, 0, 0, {0, 0, 0, 4}, 512, 512, 0, {16, 16, 0, 31}},
        {"split 0 corner 3 up 4: far corner", 0, 0, 0, {0, 0, 0, 4}, 1024, 1024, 1024, {16, 16, 16, 31}},
        {"split 0 corner 3 up 4: between", 0, 0, 0, {0, 0, 0, 4}, 768, 768, 512, {16, 16, 16, 31}},
        {"split 1, lx > lz half", 1, 0, 0, {0, 0, 4, 0}, 1024, 0, 1024, {0, 16, 0, 31}},
        {"split 1, lx <= lz half", 1, 0, 0, {0, 4, 0, 0}, 0, 1024, 1024, {0, 0, 16, 31}},
        {"slope and corners add", 1, 2, 0, {1, 1, 1, 1}, 0, 0, 768, {0, 0, 16, 31}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts zeroed, so each 16 and 31 expected below must have been written by the call. For
        // a folded sector the colour also shows which half the point fell in.
        uint8_t colour[4] = {};
        EXPECT_FLOAT_EQ(surfaceOffset(c.split, c.slopeX, c.slopeZ, c.corners.data(), c.lx, c.lz, colour),
                        c.offset);
        EXPECT_EQ(std::vector<uint8_t>(colour, colour + 4), c.colour);
    }
}

TEST(SimCollision, SectorLookup) {
    struct Case {
        const char *name;
        int generation;
        int room;
        Vec4 position;
        uint32_t sector;
    };
    // Local (1500, 10) is column 1, row 0, so 1 * 2 + 0 = 2. Local z 2058 is row 2, and 0 * 2 + 2
    // would also give 2, a valid but wrong sector; each axis therefore needs its own range check.
    // Generation 5 falls back to sector 0 for a point outside, but not for a room outside the
    // table.
    const Case cases[] = {
        {"inside", 4, 0, make(2048 + 1500, 0, 1024 + 10), 2},
        {"first sector", 4, 0, make(2048, 0, 1024), 0},
        {"before the corner", 4, 0, make(2048 - 100, 0, 1024 + 10), noSector},
        {"z past the last row is not the next column", 4, 0, make(2048 + 10, 0, 1024 + 2048 + 10), noSector},
        {"x past the last column", 4, 0, make(2048 + 3 * 1024, 0, 1024), noSector},
        {"room -1", 4, -1, make(2048, 0, 1024), noSector},
        {"room past the table", 4, 7, make(2048, 0, 1024), noSector},
        {"huge position", 4, 0, make(3e38f, 0, -3e38f), noSector},
        {"not a number", 4, 0, make(NAN, 0, NAN), noSector},
        {"fifth generation inside", 5, 0, make(2048 + 1500, 0, 1024 + 1500), 3},
        {"fifth generation outside maps to sector 0", 5, 0, make(2048 + 9000, 0, 1024), 0},
        {"fifth generation room past the table", 5, 3, make(2048, 0, 1024), noSector},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.generation);
        f.addRoom(2048, 1024, 3, 2);
        EXPECT_EQ(sectorIndexAt(*f.level, c.room, c.position), c.sector);
    }
}

TEST(SimCollision, GridsBiggerThanTheirSectors) {
    for (int generation : {4, 5}) {
        Fixture f(generation);
        f.addRoom(0, 0, 2, 2);
        if (generation == 5) {
            // The grid now claims 200 columns over four sectors. x 5000 is column 4, so the index
            // would be 4 * 2 = 8, past the end although the column check passes.
            f.level->roomsTRC[0].numX = 200;
            EXPECT_EQ(sectorIndexAt(*f.level, 0, make(5000, 0, 100)), 0u);
            // The fallback to sector 0 needs a sector 0; with none left even a point inside the
            // room has no sector.
            f.level->roomsTRC[0].sectors.clear();
            EXPECT_EQ(sectorIndexAt(*f.level, 0, make(100, 0, 100)), noSector);
        } else {
            f.level->rooms[0].numX = 200;
            EXPECT_EQ(sectorIndexAt(*f.level, 0, make(5000, 0, 100)), noSector);
        }
        EXPECT_EQ(floorHeightAt(*f.level, 0, make(5000, 0, 100)), kNoFloor);
    }
}

TEST(SimCollision, RoomsAndLocals) {
    Fixture f;
    f.addRoom(2048, 1024, 3, 2);
    EXPECT_EQ(findRoomAt(*f.level, make(2048, 0, 1500)), noRoom); // on boundsMin is outside
    EXPECT_EQ(findRoomAt(*f.level, make(2049, 0, 1500)), 0u);
    // The upper bound is outside as well: y 1024 equals boundsMax.y.
    EXPECT_EQ(findRoomAt(*f.level, make(2049, 1024, 1500)), noRoom);
    // Local x is 1500 - 1024 = 476 within the second column. The y value is passed through without
    // change.
    const Vec4 l = sectorLocal(*f.level, 0, make(2048 + 1500, 77, 1024 + 10));
    EXPECT_FLOAT_EQ(l.x, 476);
    EXPECT_FLOAT_EQ(l.y, 77);
    EXPECT_FLOAT_EQ(l.z, 10);
    EXPECT_EQ(sectorCount(*f.level, 0), 6u);
    EXPECT_EQ(sectorCount(*f.level, 1), 0u);
    const Vec4 o = roomOrigin(*f.level, 0);
    EXPECT_FLOAT_EQ(o.x, 2048);
    EXPECT_FLOAT_EQ(o.z, 1024);
    // Each axis is held to the bounds separately, and w is carried over. A room outside the table
    // returns the point as it was, as the last check shows.
    const Vec4 clamped = clampToRoom(*f.level, 0, make(0, 5000, 99999, 3));
    EXPECT_FLOAT_EQ(clamped.x, 2048);
    EXPECT_FLOAT_EQ(clamped.y, 1024);
    EXPECT_FLOAT_EQ(clamped.z, 1024 + 2048);
    EXPECT_FLOAT_EQ(clamped.w, 3);
    EXPECT_FLOAT_EQ(clampToRoom(*f.level, 4, make(0, 5000, 0)).y, 5000);
}

TEST(SimCollision, RoomsWithoutBoundsDoNotClamp) {
    Fixture f(5);
    f.addRoom(0, 0, 1, 1);
    f.level->roomsTRC[0].boundsMin = make(1e9f, 1e9f, 1e9f); // what a room without vertices gets
    f.level->roomsTRC[0].boundsMax = make(-1e10f, -1e10f, -1e10f);
    // Here min is greater than max, so clamping against it would throw the character far away; the
    // point has to come back as it was.
    EXPECT_FLOAT_EQ(clampToRoom(*f.level, 0, make(400, 5, 7)).x, 400);
    Fixture g(4);
    g.addRoom(0, 0, 1, 1);
    // Zeroed bounds look like a valid box at the origin, so the values alone cannot tell. The
    // vertex list decides: empty means no clamp, and a single vertex makes the same bounds pull x
    // to 0.
    g.level->rooms[0].boundsMin = g.level->rooms[0].boundsMax = Vec4{};
    g.level->rooms[0].geometry.vertices.clear();
    EXPECT_FLOAT_EQ(clampToRoom(*g.level, 0, make(400, 5, 7)).x, 400) << "no vertices, no bounds";
    g.level->rooms[0].geometry.vertices.append(RoomVertex{});
    EXPECT_FLOAT_EQ(clampToRoom(*g.level, 0, make(400, 5, 7)).x, 0);
}

TEST(SimCollision, HeightsThroughFloorData) {
    Fixture f;
    f.addRoom(0, 0, 2, 2);
    f.addRoom(0, 0, 2, 2);
    // Byte 2 is y 512, unlike the 1024 of room 0, so a height read through the portal can be told
    // from the sector's own.
    f.at(1, 1, 1).floor = 2;
    // In these lists the top bit 0x8000 marks the last command, which is why 0x0003 below lacks it
    // and 0x8009 has it. The slope byte is signed: 0xFE is -2.
    f.at(0, 0, 0).floorDataIndex = f.floorData({0x8002, 0x0002});                 // floor slope x 2
    f.at(0, 0, 1).floorDataIndex = f.floorData({0x0003, 0x00FE, 0x8009, 0x1000}); // ceiling slope, corners
    f.at(0, 1, 1).floorDataIndex = f.floorData({0x8001, 1});                      // portal into room 1
    f.at(0, 1, 0).floorDataIndex = f.floorData({0x8001, 900});                    // portal into no room
    EXPECT_FLOAT_EQ(floorHeightAt(*f.level, 0, make(0, 0, 0)), 1024 + 512);
    // The slope part is (1024 - 1023) * 512 / 1024 = 0.5, cut to 0, so the floor reads exactly
    // 1024.
    EXPECT_FLOAT_EQ(floorHeightAt(*f.level, 0, make(1023, 0, 0)), 1024);
    EXPECT_FLOAT_EQ(floorHeightAt(*f.level, 0, make(1024 + 100, 0, 1024 + 100)), 512);
    EXPECT_FLOAT_EQ(floorHeightAt(*f.level, 0, make(1024 + 100, 0, 100)), 1024);
    EXPECT_FLOAT_EQ(floorHeightAt(*f.level, 0, make(-5, 0, 0)), kNoFloor);
    // Ceiling slope x -2 enters reversed (as +2): 512 at lx 0. Corner word 0x1000 gives ceiling
    // corners 1, 1, 0, 1: a click at c0, falling to none at c2.
    EXPECT_FLOAT_EQ(ceilingHeightAt(*f.level, 0, make(0, 0, 1024)), -2048 - 512 - 256);
    // Only the slope part is cut to whole units: 0.25 becomes 0, while the corner part keeps its
    // fraction, 256 * 0.5 / 1024 = 0.125.
    EXPECT_FLOAT_EQ(ceilingHeightAt(*f.level, 0, make(1023.5f, 0, 1024)), -2048 - 0.125f);
    EXPECT_FLOAT_EQ(ceilingHeightAt(*f.level, 0, make(5000, 0, 0)), kNoCeiling);
    uint8_t colour[4] = {1, 2, 3, 4};
    floorHeightAt(*f.level, 0, make(1024 + 100, 0, 100), colour); // portal into no room: own sector
    floorHeightAt(*f.level, 0, make(1024 + 100, 0, 1024 + 100), colour);
    EXPECT_EQ(colour[0], 16);
    uint8_t untouched[4] = {1, 2, 3, 4};
    // A sector without floor data leaves the colour as the caller filled it, so callers must give
    // it a value beforehand.
    f.at(0, 1, 1).floorDataIndex = 0;
    floorHeightAt(*f.level, 0, make(1024 + 100, 0, 1024 + 100), untouched);
    EXPECT_EQ(untouched[0], 1);
}

TEST(SimCollision, StepRule) {
    struct Case {
        const char *name;
        int8_t floor, ceiling;
        float startY;
        bool allowed;
    };
    // The rise is measured from the y passed in. Byte 2 is y 512, so starting at 1024 is a rise of
    // exactly 512 and starting at 1025 is 513. The byte -127 refuses the move in either the floor
    // or the ceiling, whatever the height.
    const Case cases[] = {
        {"768 up is refused", 1, -8, 1023, false},      {"exactly 512 up is allowed", 2, -8, 1024, true},
        {"513 up is refused", 2, -8, 1025, false},      {"any step down", 60, -8, 0, true},
        {"a wall-marked floor", -127, -8, 1023, false}, {"a wall-marked ceiling", 4, -127, 1023, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.addRoom(0, 0, 2, 1);
        // Only the sector being entered changes; the one left keeps its floor at 1024.
        f.at(0, 1, 0).floor = c.floor, f.at(0, 1, 0).ceiling = c.ceiling;
        f.place(0, make(500, c.startY, 500));
        EXPECT_EQ(canMoveTo(*f.level, make(1500, c.startY, 500), make(500, c.startY, 500)), c.allowed);
    }
    Fixture f;
    f.addRoom(0, 0, 2, 1);
    f.place(0, make(500, 1023, 500));
    EXPECT_FALSE(canMoveTo(*f.level, make(2100, 1023, 500), make(500, 1023, 500))) << "outside the grid";
}

TEST(SimCollision, FallingOntoTheFloor) {
    Fixture f;
    // The bounds reach down to 2048, so the floor at 1024 stops the fall and not the clamp to the
    // room.
    f.addRoom(0, 0, 1, 1, 2048);
    f.place(0, make(500, 900, 500));
    float expectedVelocity = 0;
    for (int frame = 0; frame < 100 && !f.character().onGround; ++frame) {
        f.frame();
        expectedVelocity += 2.5f;
        // The landing frame sets the velocity back to 0, so the running sum of 2.5 per frame holds
        // only until then.
        if (!f.character().onGround) {
            EXPECT_FLOAT_EQ(f.character().velocity.y, expectedVelocity);
        }
    }
    EXPECT_TRUE(f.character().onGround);
    // Standing means one unit above the floor, 1024 - 1 = 1023, which is also the start height
    // used by the walking tests.
    EXPECT_FLOAT_EQ(f.character().position.y, 1023);
    EXPECT_FLOAT_EQ(f.character().velocity.y, 0);
    EXPECT_FLOAT_EQ(f.character().heightAboveFloor, 1);
}

TEST(SimCollision, RoomBelow) {
    Fixture f;
    f.addRoom(0, 0, 1, 1);
    f.addRoom(0, 0, 1, 1, 4096);
    // Both rooms cover the same x and z. Byte 16 below puts the lower floor at 4096, so the
    // character comes to rest at 4095.
    f.level->rooms[1].boundsMin.y = 0;
    f.at(0, 0, 0).roomBelow = 1;
    f.at(1, 0, 0).floor = 16;
    f.place(0, make(500, 1023, 500));
    // At 1023 the character is already at floor height, so a single frame is enough to hand it to
    // the room below, where it goes on falling.
    f.frame();
    EXPECT_EQ(f.character().room, 1);
    EXPECT_FALSE(f.character().onGround);
    for (int frame = 0; frame < 200 && !f.character().onGround; ++frame)
        f.frame();
    EXPECT_FLOAT_EQ(f.character().position.y, 4095);

    f.at(0, 0, 0).roomBelow = 77; // a room the level does not have holds like a floor
    f.place(0, make(500, 1023, 500));
    f.frame();
    EXPECT_EQ(f.character().room, 0);
    EXPECT_TRUE(f.character().onGround);
}

TEST(SimCollision, WallSlide) {
    struct Case {
        const char *name;
        Vec4 step;
        float x, z; // where the character ends
    };
    // Unhindered, 20 steps of 40 would end at x 2324; the wall sector starts at 2048 and holds x
    // at 1919. In the diagonal case only x is held, and z gets its full 20 * 30 = 600.
    const Case cases[] = {
        {"straight into the wall: stops at local x 895", make(40, 0, 0), 1024 + 895, 1500},
        {"diagonally: the slide keeps the z part", make(30, 0, 30), 2047 - 128 * std::sqrt(0.5f),
         1500 + 20 * 30},
        {"a step 768 up acts like a wall", make(40, 0, 0), 1024 + 895, 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.addRoom(0, 0, 3, 3);
        // The first letter of the case name picks the obstacle: 'a' gives a floor 768 up, other
        // names a wall mark. Renaming a case can therefore change what it tests. All three rows
        // are set because the slide takes z from row 1 into row 2.
        for (int z = 0; z < 3; ++z)
            f.at(0, 2, z).floor = c.name[0] == 'a' ? 1 : -127;
        f.place(0, make(1024 + 500, 1023, 1500));
        for (int i = 0; i < 20; ++i)
            f.frame(c.step);
        EXPECT_NEAR(f.character().position.x, c.x, 0.01);
        EXPECT_NEAR(f.character().position.z, c.z, 0.01);
        EXPECT_FLOAT_EQ(f.character().position.y, 1023);
    }
}

TEST(SimCollision, StepsUpAndDown) {
    Fixture f;
    f.addRoom(0, 0, 3, 1, 4096);
    f.at(0, 1, 0).floor = 2; // 512 up: taken
    f.at(0, 2, 0).floor = 8; // 1536 down from there: taken, then a fall
    f.place(0, make(500, 1023, 500));
    // 15 steps of 40 lead from 500 to 1100, past the edge at 1024. The floor there is at 512, so
    // the character stands at 511.
    for (int i = 0; i < 15; ++i)
        f.frame(make(40, 0, 0));
    EXPECT_GT(f.character().position.x, 1024);
    EXPECT_FLOAT_EQ(f.character().position.y, 511);
    // From 1100 the edge at 2048 is crossed on the 24th step. The 16 or so frames left cover only
    // a few hundred of the 1536 units down, so the character is still in the air.
    for (int i = 0; i < 40; ++i)
        f.frame(make(40, 0, 0));
    EXPECT_GT(f.character().position.x, 2048);
    EXPECT_FALSE(f.character().onGround) << "still falling a frame after the edge";
    // Standing frames let the fall finish on the floor at 2048.
    for (int i = 0; i < 60; ++i)
        f.frame();
    EXPECT_FLOAT_EQ(f.character().position.y, 2047);
    EXPECT_FLOAT_EQ(f.character().velocity.y, 0);
}

TEST(SimCollision, ThroughAPortal) {
    struct Case {
        const char *name;
        int8_t floorBeyond;
        uint16_t portalRoom;
        int roomAfter;
    };
    const Case cases[] = {
        {"into the next room", 4, 1, 1},
        {"refused when the floor beyond is more than 512 up", 1, 1, 0},
        {"a wall beyond: the change stands", -127, 1, 1},
        {"a portal into no room is refused", 4, 500, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.addRoom(0, 0, 2, 1);
        // The rooms overlap: x 1500 is sector 1 of room 0 and sector 0 of room 1, which is why the
        // floor beyond is set on the latter.
        f.addRoom(1024, 0, 2, 1);
        f.at(0, 1, 0).floorDataIndex = f.floorData({0x8001, c.portalRoom});
        // Byte 1 is y 256, 767 above the character at 1023 and so over the limit of 512, which
        // refuses the change. The wall mark does not refuse it.
        f.at(1, 0, 0).floor = c.floorBeyond;
        f.place(0, make(1500, 1023, 500));
        f.frame();
        EXPECT_EQ(f.character().room, c.roomAfter);
    }
}

TEST(SimCollision, PortalToAPointOutsideTheNewRoomIsUndone) {
    Fixture f;
    f.addRoom(0, 0, 2, 1);
    // This room starts at x 5000, so the character's x of 1500 has no sector in it and the room
    // number must go back to 0.
    f.addRoom(5000, 0, 2, 1);
    f.at(0, 1, 0).floorDataIndex = f.floorData({0x8001, 1});
    f.place(0, make(1500, 1023, 500));
    f.frame();
    EXPECT_EQ(f.character().room, 0);
}

TEST(SimCollision, HostileStatesLeaveTheCharacterWhereItIs) {
    struct Case {
        const char *name;
        int room;
        Vec4 step;
    };
    const Case cases[] = {
        {"room -1", -1, make(40, 0, 0)},           {"room past the table", 300, make(40, 0, 0)},
        {"a huge step", 0, make(3e38f, 0, 3e38f)}, {"an infinite step", 0, make(INFINITY, 0, 0)},
        {"not a number", 0, make(NAN, NAN, NAN)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.addRoom(0, 0, 2, 2);
        f.place(c.room, make(500, 1023, 500));
        // Two frames are run so that a bad target or velocity kept from the first would show in
        // the second.
        f.frame(c.step);
        f.frame(c.step);
        EXPECT_FLOAT_EQ(f.character().position.x, 500);
        EXPECT_FLOAT_EQ(f.character().position.z, 500);
        EXPECT_FLOAT_EQ(f.character().targetPosition.x, 500);
    }
}

TEST(SimCollision, WithoutACharacterNothingMoves) {
    Fixture f;
    f.addRoom(0, 0, 2, 2);
    // The character is found by type 0. With none, the return value is 0 and y stays at 0, so not
    // even gravity is applied to other items.
    f.level->items[0].typeId = 4;
    f.level->items[0].position = make(500, 0, 500);
    EXPECT_EQ(stepCharacter(*f.level), 0u);
    EXPECT_FLOAT_EQ(f.level->items[0].position.y, 0);
}

TEST(SimCollision, FloorDataIndexOfTheSectorUnderfoot) {
    Fixture f;
    f.addRoom(0, 0, 2, 1);
    f.at(0, 1, 0).floorDataIndex = f.floorData({0x8002, 0x0001});
    f.place(0, make(1500, 1023, 500));
    // The list was the first one added after the zero word, so its index is 1. The neighbour has
    // no floor data and gives 0, the same value as a level without a character.
    EXPECT_EQ(stepCharacter(*f.level), 1u);
    f.place(0, make(500, 1023, 500));
    EXPECT_EQ(stepCharacter(*f.level), 0u);
}

} // namespace
