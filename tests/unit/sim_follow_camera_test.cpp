// The follow camera: easing of the target position behind the character and the aim at it,
// unwound towards the camera's current yaw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/camera.h"
#include "level/level.h"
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

} // namespace
