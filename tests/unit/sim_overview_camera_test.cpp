// The overview camera: every corner of the box lands inside the picture and the box fills it,
// through the same turns and projection the camera matrices give GL; the box of a level's
// starting rooms leaves out the rooms that only a flip shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "level/level.h"
#include "sim/overview_camera.h"

namespace {

struct Point {
    double x, y, z;
};

// glRotatef about one axis, applied to a point.
Point rotate(Point p, double degrees, int axis) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    switch (axis) {
    case 0: return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
    case 1: return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
    default: return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    }
}

// Normalised device x and y and the eye distance of a world point, as loadCameraMatrices has GL
// see it: roll 180 about z, -pitch about x, -yaw about y, the position taken away, then
// gluPerspective(fieldOfView, aspect).
Point project(const OverviewCamera &camera, float fieldOfView, float aspect, Point world) {
    Point p{world.x - camera.position.x, world.y - camera.position.y, world.z - camera.position.z};
    p = rotate(rotate(rotate(p, -camera.yaw, 1), -camera.pitch, 0), 180, 2);
    const double depth = -p.z, f = 1 / std::tan(fieldOfView * std::numbers::pi / 360);
    return {f / aspect * p.x / depth, f * p.y / depth, depth};
}

TEST(SimOverviewCamera, AllEightCornersAreInViewAndTheBoxFillsIt) {
    struct Case {
        const char *name;
        Vec4 low, high;
        float fieldOfView, aspect;
    };
    const Case cases[] = {
        {"cube at the origin", make(-1024, -1024, -1024), make(1024, 1024, 1024), 90, 1},
        {"flat wide level far from the origin", make(40960, -2048, 81920), make(122880, 0, 90112), 90, 1},
        {"tall shaft", make(0, -30000, 0), make(2048, 0, 2048), 90, 1},
        {"wide picture", make(-5000, -800, -300), make(7000, 200, 9000), 60, 16.0f / 9},
        {"tall picture", make(-5000, -800, -300), make(7000, 200, 9000), 45, 0.5f},
        {"a single point", make(500, 500, 500), make(500, 500, 500), 90, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewCamera camera = overviewCamera(c.low, c.high, c.fieldOfView, c.aspect);
        EXPECT_FLOAT_EQ(camera.yaw, kOverviewYaw);
        EXPECT_FLOAT_EQ(camera.pitch, kOverviewPitch);
        double widest = 0;
        double left = 1, right = -1, bottom = 1, top = -1;
        for (int corner = 0; corner < 8; ++corner) {
            const Point world{corner & 1 ? c.high.x : c.low.x, corner & 2 ? c.high.y : c.low.y,
                              corner & 4 ? c.high.z : c.low.z};
            const Point seen = project(camera, c.fieldOfView, c.aspect, world);
            EXPECT_GE(seen.z, 1.0) << "corner " << corner << " is behind the near plane";
            EXPECT_LE(seen.z, 1e6) << "corner " << corner << " is past the far plane";
            EXPECT_LE(std::fabs(seen.x), 1.0) << "corner " << corner;
            EXPECT_LE(std::fabs(seen.y), 1.0) << "corner " << corner;
            widest = std::max({widest, std::fabs(seen.x), std::fabs(seen.y)});
            left = std::min(left, seen.x), right = std::max(right, seen.x);
            bottom = std::min(bottom, seen.y), top = std::max(top, seen.y);
        }
        if (c.high.x > c.low.x) {
            EXPECT_GT(widest, 0.9) << "the box should fill the picture";
            // Centred: as much room on either side of the picture.
            EXPECT_NEAR(left + right, 0, 0.02);
            EXPECT_NEAR(bottom + top, 0, 0.02);
        }
    }
}

TEST(SimOverviewCamera, ABoxThatIsNotOneLeavesTheCameraWhereItIs) {
    const float nan = std::nanf("");
    for (auto [low, high] : {std::pair{make(0, 0, 0), make(nan, 1, 1)},
                             {make(0, 0, 0), make(INFINITY, 1, 1)},
                             {make(10, 0, 0), make(0, 1, 1)}}) {
        const OverviewCamera camera = overviewCamera(low, high, 90, 1);
        EXPECT_TRUE(std::isfinite(camera.position.x) && std::isfinite(camera.position.y) &&
                    std::isfinite(camera.position.z));
    }
}

TEST(SimOverviewCamera, StartBoxHoldsTheRoomsDrawnBeforeAnyFlip) {
    auto level = std::make_unique<Level>();
    auto room = [&](Vec4 low, Vec4 high, uint8_t alternate, bool vertices) {
        Room r;
        r.boundsMin = low, r.boundsMax = high;
        r.isAlternate = alternate;
        if (vertices) r.geometry.vertices.append(RoomVertex{});
        level->rooms.append(r);
    };
    Vec4 low, high;
    EXPECT_FALSE(levelStartBox(*level, low, high));
    room(make(0, -1000, 0), make(4096, 0, 4096), 0, true);
    room(make(8192, -3000, 0), make(12288, 0, 2048), 0, true);
    room(make(-90000, -90000, -90000), make(90000, 90000, 90000), 1, true); // shown only flipped
    room(make(0, 0, 0), make(0, 0, 0), 0, false);                           // no geometry
    ASSERT_TRUE(levelStartBox(*level, low, high));
    EXPECT_EQ(low.x, 0);
    EXPECT_EQ(low.y, -3000);
    EXPECT_EQ(low.z, 0);
    EXPECT_EQ(high.x, 12288);
    EXPECT_EQ(high.y, 0);
    EXPECT_EQ(high.z, 4096);

    // Fifth-generation rooms count too; one without vertices has an inside-out box.
    RoomTRC trc;
    trc.boundsMin = make(-4096, -500, -4096), trc.boundsMax = make(0, 0, 0);
    level->roomsTRC.append(trc);
    RoomTRC empty;
    empty.boundsMin = make(1e9f, 1e9f, 1e9f), empty.boundsMax = make(-1e10f, -1e10f, -1e10f);
    level->roomsTRC.append(empty);
    ASSERT_TRUE(levelStartBox(*level, low, high));
    EXPECT_EQ(low.x, -4096);
    EXPECT_EQ(low.z, -4096);
    EXPECT_EQ(high.x, 12288);
}

} // namespace
