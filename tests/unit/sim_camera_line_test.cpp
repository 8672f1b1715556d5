// The follow camera's line of sight through the demo level of every generation: open lines, and
// lines that stop short of a wall, a step, a floor and a ceiling, or pass a door and a hole.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "level/level.h"
#include "levelgen/levelgen.h"
#include "load_fixtures.h"
#include "sim/camera_line.h"

namespace {

// A point in sector units of the demo's grid (x, z) and world units (y, growing downwards).
Vec4 at(float sx, float y, float sz) { return make(sx * 1024, y, sz * 1024); }

class CameraLineTest : public ::testing::TestWithParam<levelgen::Format> {
  protected:
    void SetUp() override {
        level = loadtest::newLevel();
        ASSERT_TRUE(loadtest::loadFormat(*level, levelgen::demoLevel(), GetParam()).loaded);
    }
    std::unique_ptr<Level> level;
};

// Rooms of the demo: 0 the hall (floor 0, ceiling -3072, walls round x 1..6, z 1..6), 1 the
// gallery beyond the hall's door (7, 3), 3 the cellar (floor 2048, ceiling 0) under the hall's
// hole (3..4, 2); the hall's ledge (6, 5) stands 768 high.
TEST_P(CameraLineTest, StopsShortOfTheFirstObstacle) {
    constexpr float kMargin = 64;
    const struct {
        const char *what;
        int32_t fromRoom;
        Vec4 from, to;
        bool blocked;
        int32_t room; // that holds the end
        int axis;     // 0 x, 1 y, 2 z: where along it a blocked line ends
        float stop;
    } cases[] = {
        {"clear across the hall", 0, at(2.5f, -1000, 3.5f), at(5.5f, -1000, 2.5f), false, 0, 0, 0},
        {"a wall between", 0, at(4.5f, -1000, 3.5f), at(4.5f, -1000, -0.5f), true, 0, 2, 1024 + kMargin},
        {"the side of a step", 0, at(5.5f, -500, 5.5f), at(6.5f, -500, 5.5f), true, 0, 0, 6144 - kMargin},
        {"over the step", 0, at(5.5f, -1000, 5.5f), at(6.5f, -1000, 5.5f), false, 0, 0, 0},
        {"down onto the step", 0, at(6.5f, -1000, 5.5f), at(6.5f, 0, 5.5f), true, 0, 1, -768 - kMargin},
        {"a floor", 0, at(4.5f, -1000, 4.5f), at(4.5f, 500, 4.5f), true, 0, 1, -kMargin},
        {"a ceiling", 0, at(4.5f, -1000, 3.5f), at(4.5f, -4000, 3.5f), true, 0, 1, -3072 + kMargin},
        {"through the door into the gallery", 0, at(6.5f, -1000, 3.5f), at(9.5f, -1000, 3.5f), false, 1, 0,
         0},
        {"beside the door", 0, at(6.5f, -1000, 2.5f), at(9.5f, -1000, 2.5f), true, 0, 0, 7168 - kMargin},
        {"down the hole into the cellar", 0, at(4.5f, -500, 2.5f), at(4.5f, 1500, 2.5f), false, 3, 0, 0},
        {"the cellar's ceiling beside the hole", 3, at(4.5f, 1500, 3.5f), at(4.5f, -500, 3.5f), true, 3, 1,
         kMargin},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CameraLine line = cameraLine(*level, c.fromRoom, c.from, c.to, kMargin);
        EXPECT_EQ(line.blocked, c.blocked);
        EXPECT_EQ(line.room, c.room);
        if (c.blocked) {
            const float end[3] = {line.end.x, line.end.y, line.end.z};
            const float from[3] = {c.from.x, c.from.y, c.from.z};
            EXPECT_NEAR(end[c.axis], c.stop, 2.0f);
            for (int k = 0; k < 3; ++k)
                if (k != c.axis) EXPECT_NEAR(end[k], from[k], 0.01f) << "along the line";
        } else {
            EXPECT_FLOAT_EQ(line.end.x, c.to.x);
            EXPECT_FLOAT_EQ(line.end.y, c.to.y);
            EXPECT_FLOAT_EQ(line.end.z, c.to.z);
        }
        EXPECT_NE(clearRoomAt(*level, line.room, line.end, kMargin - 2), kSolid)
            << "the end keeps the margin";
    }
}

TEST_P(CameraLineTest, BrokenLinesEndAtTheirStart) {
    const Vec4 from = at(4.5f, -1000, 3.5f);
    const struct {
        const char *what;
        int32_t room;
        Vec4 to;
    } cases[] = {
        {"not a number", 0, make(NAN, 0, 0)},
        {"infinitely far", 0, make(INFINITY, 0, 0)},
        {"a room the level does not have", 99, at(5.5f, -1000, 3.5f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CameraLine line = cameraLine(*level, c.room, from, c.to, 64);
        EXPECT_TRUE(line.blocked);
        EXPECT_FLOAT_EQ(line.end.x, from.x);
    }
    // Across a whole level and beyond in one call: longer steps, still an answer.
    const CameraLine far = cameraLine(*level, 0, from, make(1.0e9f, -1000, 3.5f * 1024), 64);
    EXPECT_TRUE(far.blocked);
    EXPECT_LT(far.end.x, 7168);
}

std::string formatName(const ::testing::TestParamInfo<levelgen::Format> &info) {
    return levelgen::formatName(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryGeneration, CameraLineTest,
                         ::testing::Values(levelgen::Format::PHD, levelgen::Format::TR2,
                                           levelgen::Format::TR3_38, levelgen::Format::TR4,
                                           levelgen::Format::TRC),
                         formatName);

} // namespace
