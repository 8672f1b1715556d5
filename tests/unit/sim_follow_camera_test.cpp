// The follow camera: easing of the target position behind the character and the aim at it,
// unwound towards the camera's current yaw; Home's jump back behind the character or to the start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/camera.h"
#include "level/level.h"
#include "levelgen/levelgen.h"
#include "load_fixtures.h"
#include "sim/animation.h"
#include "sim/follow_camera.h"

namespace {

std::unique_ptr<Level> characterAt(Vec4 position, float heading) {
    auto level = std::make_unique<Level>();
    Item c;
    c.typeId = 0;
    c.position = position;
    c.angleDegrees = heading;
    level->items.append(c);
    return level;
}

TEST(SimFollowCamera, AtTheWantedPointItStaysAndAimsDown) {
    auto level = characterAt(make(0, 0, 0), 0);
    Camera camera;
    camera.yaw = 0;
    camera.targetPosition = make(0, -800, -1250);
    followCamera(*level, camera);
    EXPECT_NEAR(camera.targetPosition.x, 0, 1e-3);
    EXPECT_NEAR(camera.targetPosition.y, -800, 1e-3);
    EXPECT_NEAR(camera.targetPosition.z, -1250, 0.5); // 3.141 puts the point a hair off
    // d = (0, 50, 1250) normalised: y 0.03997, 2.29 degrees down; the view looks along +z.
    EXPECT_NEAR(camera.targetPitch, 2.29, 0.01);
    EXPECT_NEAR(std::fabs(camera.targetYaw), 180, 0.01);
}

TEST(SimFollowCamera, YawIsUnwoundTowardsTheCurrentYaw) {
    struct Case {
        float current, expected;
    };
    const Case cases[] = {{0, 180}, {1000, 900}, {-1000, -900}, {190, 180}, {-170, -180}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        Camera camera;
        camera.yaw = c.current;
        camera.targetPosition = make(0, 0, -1000);
        cameraLookAt(camera, make(0, 0, 0));
        EXPECT_NEAR(camera.targetYaw, c.expected, 0.01);
        EXPECT_LE(std::fabs(camera.targetYaw - c.current), 180.0f);
    }
}

TEST(SimFollowCamera, TurningTheCharacterSwingsTheCameraOverInSteps) {
    auto level = characterAt(make(0, 0, 0), 180);
    Camera camera;
    camera.targetPosition = make(0, -800, -1250);
    followCamera(*level, camera);
    // The wanted point is now at z +1250: each frame covers 9.55 percent of the way.
    EXPECT_NEAR(camera.targetPosition.z, -1250 + 2500 * 0.0955, 0.5);
    for (int i = 0; i < 200; ++i)
        followCamera(*level, camera);
    EXPECT_NEAR(camera.targetPosition.z, 1250, 0.5);
}

TEST(SimFollowCamera, HomeGoesStraightBehindTheCharacterOrToTheStart) {
    Camera start; // as the level came in
    start.targetPosition = make(10, -20, 30);
    start.targetYaw = -146;
    start.targetPitch = -12;
    struct Case {
        const char *what;
        bool character;
        float heading, currentYaw;
        Vec4 spot;
        float yaw, pitch;
    };
    // d = (0, 50, 1250) from the spot to the point above the head: 2.29 degrees down.
    const Case cases[] = {
        {"heading 0: behind is -z", true, 0, 0, make(0, -800, -1250), 180, 2.29f},
        {"heading 90: behind is -x", true, 90, 0, make(-1250, -800, 0), -90, 2.29f},
        {"no character: the start", false, 0, 0, make(10, -20, 30), -146, -12},
        {"no character, three turns on: the nearest start yaw", false, 0, 1000, make(10, -20, 30), 934, -12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto level = characterAt(make(0, 0, 0), c.heading);
        if (!c.character) level->items[0].typeId = 7;
        Camera camera;
        camera.position = camera.targetPosition = make(90000, -40000, 70000);
        camera.yaw = c.currentYaw;
        bringCameraHome(*level, camera, start);
        EXPECT_NEAR(camera.targetPosition.x, c.spot.x, 0.5);
        EXPECT_NEAR(camera.targetPosition.y, c.spot.y, 0.5);
        EXPECT_NEAR(camera.targetPosition.z, c.spot.z, 0.5);
        EXPECT_NEAR(std::fmod(camera.targetYaw - c.yaw, 360.0f), 0, 0.05); // 3.141 turns the spot a hair
        EXPECT_LE(std::fabs(camera.targetYaw - c.currentYaw), 180.0f);
        EXPECT_NEAR(camera.targetPitch, c.pitch, 0.01);
        EXPECT_FLOAT_EQ(camera.position.x, 90000) << "the view eases there";
    }
}

TEST(SimFollowCamera, NothingWithoutACharacterOrWithABrokenAim) {
    auto level = characterAt(make(0, 0, 0), 0);
    level->items[0].typeId = 7;
    Camera camera;
    camera.targetPosition = make(1, 2, 3);
    camera.targetYaw = 33;
    followCamera(*level, camera);
    EXPECT_FLOAT_EQ(camera.targetPosition.x, 1);
    EXPECT_FLOAT_EQ(camera.targetYaw, 33);
    cameraLookAt(camera, make(NAN, 0, 0));
    EXPECT_FLOAT_EQ(camera.targetYaw, 33);
    camera.yaw = INFINITY; // no endless unwinding
    cameraLookAt(camera, make(5, 0, 0));
    EXPECT_TRUE(std::isfinite(camera.targetYaw));
}

// In the demo's gallery (floor 0, ceiling -2560, walls at x 7168 and z 1024), with the character
// facing away from the wall and then towards it.
class SimFollowCameraInTheGallery : public ::testing::Test {
  protected:
    void SetUp() override {
        level = loadtest::newLevel();
        ASSERT_TRUE(loadtest::loadFormat(*level, levelgen::demoLevel(), levelgen::Format::TR4).loaded);
        c = &level->items[findItemIndex(*level, 0)];
        c->room = 1;
    }
    void standAt(float x, float z, float heading) {
        c->position = c->targetPosition = make(x, -1, z);
        c->angleDegrees = heading;
    }
    std::unique_ptr<Level> level;
    Item *c = nullptr;
    Camera camera;
};

TEST_F(SimFollowCameraInTheGallery, AWallBehindStopsTheCameraAndItEasesBackOut) {
    standAt(9728, 1700, 0); // facing +z: the wanted place, 1250 behind, lies beyond the wall
    camera.position = camera.targetPosition = make(9728, -801, 1700 - 1250);
    followCamera(*level, camera);
    EXPECT_NEAR(camera.targetPosition.z, 1024 + kCameraMargin, 2) << "in front of the wall at once";
    EXPECT_FLOAT_EQ(camera.targetPosition.x, 9728);
    EXPECT_FLOAT_EQ(camera.position.z, camera.targetPosition.z) << "the view does not glide through it";
    for (int i = 0; i < 100; ++i)
        followCamera(*level, camera);
    EXPECT_NEAR(camera.targetPosition.z, 1024 + kCameraMargin, 2) << "and it stays there";

    c->angleDegrees = 180; // the wall is ahead now; behind is open
    const float stopped = camera.targetPosition.z;
    followCamera(*level, camera);
    EXPECT_NEAR(camera.targetPosition.z, stopped + (1700 + 1250 - stopped) * kFollowEasing, 3)
        << "back out at the easing's pace";
    for (int i = 0; i < 200; ++i)
        followCamera(*level, camera);
    EXPECT_NEAR(camera.targetPosition.z, 1700 + 1250, 1);
}

TEST_F(SimFollowCameraInTheGallery, WithItsBackToAWallTheCameraSwingsToTheSide) {
    standAt(9728, 1300, 0); // 276 from the wall behind: too close to see the character from there
    camera.position = camera.targetPosition = make(9728, -790, 1024 + kCameraMargin);
    for (int i = 0; i < 200; ++i)
        followCamera(*level, camera);
    const Vec4 head = add(c->position, make(0, -kLookAtHeight, 0));
    EXPECT_GE(length(subtract(camera.targetPosition, head)), kRoomEnough);
    EXPECT_GT(std::fabs(camera.targetPosition.x - 9728), 300) << "off to one side";
    EXPECT_LT(camera.targetPosition.z, 1300) << "and still behind";
    // Turning a little does not throw it over to the other side.
    const float side = camera.targetPosition.x - 9728;
    for (int turn = 0; turn < 20; ++turn) {
        c->angleDegrees += side > 0 ? 2 : -2;
        followCamera(*level, camera);
        EXPECT_GT((camera.targetPosition.x - 9728) * side, 0) << "turned " << turn * 2;
    }
}

TEST_F(SimFollowCameraInTheGallery, NeitherTheViewNorItsTargetIsLeftInTheCharacter) {
    standAt(9728, 1700, 180); // facing the wall, open behind: the wanted place is 1250 behind
    const Vec4 wanted = make(9728, -801, 1700 + 1250);
    struct Case {
        const char *what;
        Vec4 position, target;
    } cases[] = {
        // In front of the character, the target behind: gliding would pass through it.
        {"a glide through the character", make(9728, -700, 1200), wanted},
        // The character ran into where the camera's target was.
        {"a target the character ran into", make(9728, -700, 1750), make(9728, -700, 1750)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        camera.position = k.position, camera.targetPosition = k.target;
        followCamera(*level, camera);
        EXPECT_FLOAT_EQ(camera.position.z, camera.targetPosition.z) << "the view goes at once";
        EXPECT_GT(length(subtract(camera.targetPosition, add(c->position, make(0, -kLookAtHeight, 0)))),
                  kBodyClearance);
    }
}

} // namespace
