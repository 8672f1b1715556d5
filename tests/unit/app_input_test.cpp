// Mouse arithmetic of the window's handlers: pointer fractions, the drag that turns the view, the
// wheel zones; the flying keys' steps and the V key's frame-rate cycle.
#include "app/input.h"
#include "base/camera.h"
#include "base/key_codes.h"
#include "level/level.h"
#include "sim/sim_state.h"

#include <gtest/gtest.h>

#include <memory>

// The turn is the difference of two whole divisions by three, latest position minus press
// position, and not a division of the distance. So 1 to 2 gives 0 - 0 = 0, while 2 to 3 gives 1 -
// 0 = 1 degree although both move one pixel. From 10 to -10 it is -3 - 3 = -6, since integer
// division truncates toward zero on both sides of the window's edge.
TEST(ViewDrag, WholeDegreesPerThreePixelsTruncatedTowardZero) {
    struct Case {
        const char *what;
        float yaw, pitch;   // target angles when the drag starts
        int x0, y0, x1, y1; // press, then the latest move
        float wantYaw, wantPitch;
    };
    const Case cases[] = {
        {"x 1 to 2 turns nothing", 10, 0, 1, 0, 2, 0, 10, 0},
        {"x 2 to 3 turns one degree", 10, 0, 2, 0, 3, 0, 11, 0},
        {"300 pixels right: +100 degrees", -146, -12, 0, 0, 300, 0, -46, -12},
        {"left of the window: both sides truncate toward zero", 0, 0, 10, 0, -10, 0, -6, 0},
        {"three pixels down: pitch one degree less", 0, 5, 100, 100, 100, 103, 0, 4},
        {"yaw is never wrapped", 350, 0, 0, 0, 300, 0, 450, 0},
        {"pitch clamps at -90", 0, -12, 0, 0, 0, 600, 0, -90},
        {"pitch clamps at 90", 0, -12, 0, 600, 0, 0, 0, 90},
        {"exactly 90 is kept", 0, 80, 0, 30, 0, 0, 0, 90},
        {"one degree past 90 is cut", 0, 80, 0, 30, 0, -3, 0, 90},
    };
    // Each case gets a fresh camera, so the angles taken at the press are the ones in the row.
    // Pitch runs against y: from y 30 to -3 the difference is -1 - 10 = -11, which would lift 80
    // to 91 and is cut to 90.
    for (const Case &c : cases) {
        Camera camera;
        camera.targetYaw = c.yaw;
        camera.targetPitch = c.pitch;
        startViewDrag(camera, c.x0, c.y0);
        EXPECT_EQ(camera.targetYaw, c.yaw) << c.what << ": a press alone turns nothing";
        // A drag is measured from the press and not from the previous move, so returning to the
        // press point must give the starting angles back exactly.
        dragView(camera, c.x0, c.y0);
        EXPECT_EQ(camera.targetYaw, c.yaw) << c.what << ": a move back onto the press point";
        dragView(camera, c.x1, c.y1);
        EXPECT_EQ(camera.targetYaw, c.wantYaw) << c.what;
        EXPECT_EQ(camera.targetPitch, c.wantPitch) << c.what;
        EXPECT_EQ(camera.yaw, 0) << c.what << ": the eased angles follow later";
    }
}

// The bar is taken off both the pointer's y and the window's height: with y 385, height 745 and
// bar 25 this is 360 / 720 = 0.5. A pointer on the title bar gives a negative fraction, which is
// not clamped.
TEST(ViewDrag, PointerFractionsAreOfTheAreaBelowTheTitleBar) {
    struct Case {
        int x, y, width, height, bar;
        float fx, fy;
    };
    const Case cases[] = {
        {640, 25, 1280, 745, 25, 0.5f, 0.0f},   // top edge of the 3D view
        {0, 745, 1280, 745, 25, 0.0f, 1.0f},    // bottom left corner
        {1280, 385, 1280, 745, 25, 1.0f, 0.5f}, // right edge, middle
        {640, 10, 1280, 745, 25, 0.5f, -15.0f / 720},
        {960, 600, 1920, 1200, 0, 0.5f, 0.5f}, // full screen: no title bar
        {5, 5, 0, 25, 25, 0.0f, 0.0f},         // a window squeezed to nothing
    };
    for (const Case &c : cases) {
        // Starting from -1 shows that both results are written even when the view has no width or
        // height, where they must be 0 and no division by zero may happen.
        float fx = -1, fy = -1;
        pointerFractions(c.x, c.y, c.width, c.height, c.bar, fx, fy);
        EXPECT_FLOAT_EQ(fx, c.fx) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(fy, c.fy) << c.x << ", " << c.y;
    }
}

TEST(Wheel, FifthsAtTheSidesScrollTheListsAndTheMiddleSteps) {
    enum Effect { List1, Camera2000, List2 };
    struct Case {
        float u;
        Effect effect;
    };
    // The borders themselves, 0.2 and 0.8, belong to the middle zone; the values just outside them
    // pin down the comparison.
    const Case cases[] = {{0.0f, List1},      {0.1999f, List1}, {0.2f, Camera2000}, {0.5f, Camera2000},
                          {0.8f, Camera2000}, {0.8001f, List2}, {1.0f, List2}};
    EditState edit;
    for (const Case &c : cases) {
        // Only the sign of the delta counts: 3 scrolls by the same 300, or steps by the same 2000,
        // as 1 does.
        for (int delta : {1, 3, 0, -1}) {
            // Both lists go back to 1000 before each step, because the edit state is shared by the
            // whole loop and the checks expect a single step from there.
            edit.scrollTarget1 = edit.scrollTarget2 = 1000;
            Camera camera;
            camera.targetPitch = 0;
            camera.targetYaw = 0;
            wheelStep(edit, camera, delta, c.u);
            float sign = delta > 0 ? 1.0f : -1.0f; // a delta of 0 counts as toward the user
            EXPECT_EQ(edit.scrollTarget1, c.effect == List1 ? 1000 + 300 * sign : 1000)
                << c.u << " " << delta;
            EXPECT_EQ(edit.scrollTarget2, c.effect == List2 ? 1000 + 300 * sign : 1000)
                << c.u << " " << delta;
            // Yaw 0 and pitch 0 face -z: away from the user is a step of 2000 forward, to -z.
            EXPECT_NEAR(camera.targetPosition.z, c.effect == Camera2000 ? -2000 * sign : 0, 0.01f)
                << c.u << " " << delta;
        }
    }
}

TEST(ShellKeys, VCyclesTheFrameRateSetting) {
    // The cycle is 60, 1000, 5, 30 and back to 60. A value outside it, such as 45 or 0, comes back
    // unchanged.
    const int cycle[][2] = {{60, 1000}, {1000, 5}, {5, 30}, {30, 60}, {45, 45}, {0, 0}};
    for (const auto &c : cycle)
        EXPECT_EQ(nextFrameRateSetting(c[0]), c[1]) << c[0];
}

TEST(ShellKeys, FlyingKeysMoveTheTargetAndShiftTakesTenTimesTheStep) {
    struct Case {
        const char *what;
        int keys[3];
        float x, y, z; // the target's move at speed 8, pitch 0, yaw 90 (y grows downwards)
    };
    const Case cases[] = {
        {"E: straight up", {'E'}, 0, -8, 0},
        {"Q: straight down", {'Q'}, 0, 8, 0},
        {"Shift + E: ten times as far", {'E', VK_SHIFT}, 0, -80, 0},
        {"Q and E together cancel", {'Q', 'E'}, 0, 0, 0},
        {"W and E: forward and up", {'W', 'E'}, -8, -8 + 0.00237f, -0.00237f},
    };
    for (const Case &c : cases) {
        FrameKeys keys;
        // Rows with fewer than three keys are padded with zeros, which must not be set as key 0.
        for (int k : c.keys)
            if (k) keys.down[k] = 0x80;
        Camera camera;
        camera.speed = 8;
        camera.targetPitch = 0;
        camera.targetYaw = 90;
        // A start away from the origin shows that the keys add to the target position and do not
        // replace it.
        camera.targetPosition = make(100, 200, 300);
        keyboardCameraControl(keys, camera, 1.0f, -1.0f, 1.0f);
        // The tolerance of 0.001 is smaller than the 0.00237 in the forward and up case, so those
        // small offsets are really tested.
        EXPECT_NEAR(camera.targetPosition.x, 100 + c.x, 1e-3) << c.what;
        EXPECT_NEAR(camera.targetPosition.y, 200 + c.y, 1e-3) << c.what;
        EXPECT_NEAR(camera.targetPosition.z, 300 + c.z, 1e-3) << c.what;
        EXPECT_FLOAT_EQ(camera.position.y, 0) << c.what << ": the view eases there later";
    }
}

TEST(HelpPanel, AClickOnThePanelAsDrawnOpensTheKeys) {
    struct Case {
        float u, v, fade;
        bool on;
    } cases[] = {
        {0.775f, 0.925f, 0, true},     // its middle
        {0.72f, 0.88f, 0, true},       // near its top left corner
        {0.70f, 0.925f, 0, false},     // left of it
        {0.85f, 0.925f, 0, false},     // right of it
        {0.775f, 0.86f, 0, false},     // above it
        {0.775f, 0.925f, 0.5f, false}, // it slid down by a quarter of the view
        {0.775f, 1.15f, 0.5f, true},   // where it is then (below the view: no pointer gets there)
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpPanelContains(c.u, c.v, c.fade), c.on) << c.u << ", " << c.v << " fade " << c.fade;
}
