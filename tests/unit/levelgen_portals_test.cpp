// The writer's portals match its rooms: each opening has open floor on both of its sides, in the
// room it belongs to and in the room it leads to, and a partner in that room on the same plane.
#include "levelgen/levelgen.h"

#include <gtest/gtest.h>

#include <string>

using namespace levelgen;

namespace {
// Whether the sector of `room` holding the world point (x, z) is open (not a wall); false off
// its grid.
bool openAt(const Room &room, int x, int z) {
    const int cx = (x - room.x) / 1024, cz = (z - room.z) / 1024;
    if (x < room.x || z < room.z || cx >= room.numX || cz >= room.numZ) return false;
    return room.sectors[size_t(cx) * room.numZ + cz].floor != -127;
}

// The portal's centre in world x and z, twice over to stay in whole units.
void centre(const Room &room, const Portal &p, int &x2, int &z2) {
    x2 = z2 = 0;
    for (int k = 0; k < 4; ++k)
        x2 += p.vertices[3 * k], z2 += p.vertices[3 * k + 2];
    x2 = x2 / 2 + 2 * room.x, z2 = z2 / 2 + 2 * room.z;
}
} // namespace

TEST(LevelgenPortals, EveryOpeningIsOpenOnBothSidesAndHasAPartnerOnItsPlane) {
    const struct {
        const char *name;
        LevelDesc level;
    } levels[] = {{"demo", demoLevel()}, {"large", largeLevel(8, 36, 60, 300)}};
    for (const auto &l : levels) {
        int portals = 0;
        for (size_t r = 0; r < l.level.rooms.size(); ++r) {
            const Room &room = l.level.rooms[r];
            for (const Portal &p : room.portals) {
                const std::string what = std::string(l.name) + " room " + std::to_string(r) + " to " +
                                         std::to_string(p.adjoiningRoom);
                ASSERT_LT(p.adjoiningRoom, l.level.rooms.size()) << what;
                const Room &to = l.level.rooms[p.adjoiningRoom];
                int x2, z2;
                centre(room, p, x2, z2);
                // Half a sector into this room (the normal points into it) and half a sector out.
                const int x = x2 / 2, z = z2 / 2, nx = p.normal[0] * 512, nz = p.normal[2] * 512;
                EXPECT_TRUE(openAt(room, x + nx, z + nz)) << what << ": a wall behind the opening";
                EXPECT_TRUE(openAt(to, x - nx, z - nz)) << what << ": a wall beyond the opening";
                bool partner = false;
                for (const Portal &q : to.portals) {
                    int qx2, qz2;
                    centre(to, q, qx2, qz2);
                    partner |= q.adjoiningRoom == r && qx2 == x2 && qz2 == z2 &&
                               q.normal[0] == -p.normal[0] && q.normal[2] == -p.normal[2];
                }
                EXPECT_TRUE(partner) << what << ": no partner on the same plane";
                ++portals;
            }
        }
        EXPECT_GT(portals, 0) << l.name;
    }
}
