// The portal consistency check: the walk only trusts portals that lead to a room of the table
// which leads back, with corners on their room's bounds.
#include "level/level.h"
#include "render/portal_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// A portal in room `from`'s coordinates on the plane x = 4096 (4 sectors in), 1024 wide, from
// floor 0 up to -1024.
Portal door(uint16_t to, int16_t normalX) {
    Portal p;
    p.adjoiningRoom = to;
    p.values[0] = normalX;
    const int16_t corners[12] = {4096, -1024, 1024, 4096, -1024, 2048, 4096, 0, 2048, 4096, 0, 1024};
    for (int k = 0; k < 12; ++k)
        p.values[3 + k] = corners[k];
    return p;
}

// Two rooms of 6 x 6 sectors side by side, 4 sectors apart, joined by one portal each way on
// the plane they share.
std::unique_ptr<Level> twoRooms() {
    auto level = std::make_unique<Level>();
    level->rooms.setCount(2);
    for (int i = 0; i < 2; ++i) {
        Room &r = level->rooms[i];
        r.x = 4096 * i, r.z = 0;
        r.numX = r.numZ = 6;
        r.yTop = -2048, r.yBottom = 0;
    }
    level->rooms[0].portals.setCount(1);
    level->rooms[0].portals[0] = door(1, -1);
    level->rooms[1].portals.setCount(1);
    level->rooms[1].portals[0] = door(0, 1);
    level->rooms[1].portals[0].values[3] = level->rooms[1].portals[0].values[6] =
        level->rooms[1].portals[0].values[9] = level->rooms[1].portals[0].values[12] =
            0; // x 4096 in the level
    return level;
}
} // namespace

TEST(PortalCheck, FindsTheFirstFaultOfEachKind) {
    struct Case {
        const char *name;
        std::function<void(Level &)> spoil;
        PortalFault expected;
    } cases[] = {
        {"true portals", [](Level &) {}, PortalFault::none},
        {"a partner missing", [](Level &l) { l.rooms[1].portals.setCount(0); }, PortalFault::noPartner},
        {"a partner leading elsewhere",
         [](Level &l) {
             l.rooms.setCount(3);
             l.rooms[1].portals[0].adjoiningRoom = 2;
         },
         PortalFault::noPartner},
        {"a corner off the bounds", [](Level &l) { l.rooms[0].portals[0].values[4] = -3000; },
         PortalFault::cornerOffBounds},
        {"a corner beyond the sectors", [](Level &l) { l.rooms[0].portals[0].values[8] = 7000; },
         PortalFault::cornerOffBounds},
        {"a portal to a room out of range", [](Level &l) { l.rooms[0].portals[0].adjoiningRoom = 2; },
         PortalFault::roomOutOfRange},
        {"a portal to its own room", [](Level &l) { l.rooms[0].portals[0].adjoiningRoom = 0; },
         PortalFault::roomOutOfRange},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Level> level = twoRooms();
        c.spoil(*level);
        EXPECT_EQ(static_cast<int>(checkPortals(*level)), static_cast<int>(c.expected)) << c.name;
    }
}
