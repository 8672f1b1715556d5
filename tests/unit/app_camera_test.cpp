// The free camera: start values, easing, move, strafe and the view vectors against values worked
// out by hand with 3.141 for pi and 1.5705 for the quarter turn.
#include "base/camera.h"

#include <gtest/gtest.h>

namespace {
constexpr float kTolerance = 1e-4f;

void expectVec(const Vec4 &v, float x, float y, float z, float w, const char *what) {
    EXPECT_NEAR(v.x, x, kTolerance) << what;
    EXPECT_NEAR(v.y, y, kTolerance) << what;
    EXPECT_NEAR(v.z, z, kTolerance) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}
} // namespace

TEST(Camera, StartsAtTheOriginAndSwingsIntoPlace) {
    Camera c;
    expectVec(c.position, 0, 0, 0, 0, "position");
    expectVec(c.targetPosition, 0, 0, 0, 0, "target position");
    expectVec(c.previousTargetPosition, 0, 0, 0, 0, "previous target position");
    EXPECT_EQ(c.pitch, 0);
    EXPECT_EQ(c.yaw, 0);
    EXPECT_EQ(c.targetPitch, -12);
    EXPECT_EQ(c.targetYaw, -146);
    EXPECT_EQ(c.speed, 1.0f / 60);
    EXPECT_EQ(c.fieldOfView, 120);
    EXPECT_EQ(c.aspect, 1.0f);

    // One frame at 0.128 moves every eased value by that fraction of the way, w included.
    c.targetPosition = make(1000, -500, 250, 10);
    easeCamera(c, 0.128f);
    EXPECT_FLOAT_EQ(c.pitch, -12 * 0.128f);
    EXPECT_FLOAT_EQ(c.yaw, -146 * 0.128f);
    expectVec(c.position, 128, -64, 32, 1.28f, "eased position");
    easeCamera(c, 0.128f);
    EXPECT_FLOAT_EQ(c.position.x, 128 + (1000 - 128) * 0.128f) << "a fraction of what is left";
}

TEST(Camera, MoveAndStrafeUseTheShortPi) {
    struct Case {
        const char *what;
        float targetPitch, targetYaw;
        bool strafe;
        float distance;
        float x, y, z;
    };
    const Case cases[] = {
        // W at speed 8 from the start angles: forward is move(-8).
        {"move -8 at pitch -12, yaw -146", -12, -146, false, -8, 4.378940f, -1.660665f, 6.485319f},
        // 90 degrees is 1.5705 rad: cos leaves 0.000296 where exact pi would give 0.
        {"move 1000 at pitch 0, yaw 90", 0, 90, false, 1000, 999.99996f, -0.296327f, 0.296327f},
        {"move 2000 straight down", 90, 0, false, 2000, 0, -2000, 0.592654f},
        {"strafe 8 at yaw -146", -12, -146, true, 8, -6.631476f, 0, 4.474766f},
        {"strafe ignores pitch", 80, -146, true, 8, -6.631476f, 0, 4.474766f},
    };
    for (const Case &c : cases) {
        Camera camera;
        camera.targetPitch = c.targetPitch;
        camera.targetYaw = c.targetYaw;
        camera.targetPosition = make(100, 200, 300, 7);
        if (c.strafe)
            strafeCamera(camera, c.distance);
        else
            moveCamera(camera, c.distance);
        expectVec(camera.targetPosition, 100 + c.x, 200 + c.y, 300 + c.z, 7, c.what);
        expectVec(camera.previousTargetPosition, 100, 200, 300, 7, c.what);
        expectVec(camera.position, 0, 0, 0, 0, "only the target moves");
    }
}

TEST(Camera, ViewVectorsMixTheTargetPitchIntoTheHorizontalFactor) {
    Camera c;
    c.yaw = 30;
    c.pitch = 10;       // eased: the vertical component
    c.targetPitch = 20; // target: the horizontal factor
    c.targetYaw = 99;   // not used by the vectors
    expectVec(cameraForward(c), -0.491568f, 0.181974f, -0.851614f, 0, "forward");
    expectVec(cameraSide(c), 0.866223f, 0, -0.499658f, 0, "side");
    expectVec(cameraUp(c), 0.090925f, 0.983303f, 0.157630f, 0, "up");

    // At the start the view looks along +x +z and slightly up (y grows downwards).
    Camera start;
    start.yaw = start.targetYaw;
    start.pitch = start.targetPitch;
    Vec4 f = cameraForward(start);
    EXPECT_GT(f.x, 0);
    EXPECT_GT(f.z, 0);
    EXPECT_LT(f.y, 0);
    // Moving forward (W) follows the forward vector when the pitch has settled.
    Vec4 before = start.targetPosition;
    moveCamera(start, -100);
    Vec4 step = subtract(start.targetPosition, before);
    expectVec(scale(step, 0.01f), f.x, f.y, f.z, 0, "move(-d) goes along forward");
}
