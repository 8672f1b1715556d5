// The follow camera: eases the free camera's target position behind the character and aims it
// at a point above the character's head.
#include "sim/follow_camera.h"

#include <cmath>

#include "base/camera.h"
#include "level/level.h"
#include "sim/animation.h"

namespace {

// Behind and above the character, and the point above its head the view looks at.
Vec4 followSpot(const Item &c) {
    const float a = c.angleDegrees * 2.0f * kPiApprox / 360.0f;
    const Vec4 forward = make(std::sin(a), 0, std::cos(a), 0);
    Vec4 spot = subtract(c.position, scale(forward, kFollowDistance));
    spot.y -= kFollowHeight; // y grows downwards: this is above the character
    return spot;
}
Vec4 lookAtPoint(const Item &c) { return add(c.position, make(0, -kLookAtHeight, 0, 0)); }

// `yaw` give or take whole turns, within half a turn of `current`, so the view never spins
// round; a current yaw that is not a number (or too large to step) leaves it as it is rather
// than loop for ever.
float nearestTurn(float yaw, float current) {
    if (!std::isfinite(current) || std::fabs(current) >= 1.0e7f) return yaw;
    if (yaw - current > 180.0f) yaw -= 360.0f * std::floor((yaw - current + 180.0f) / 360.0f);
    if (current - yaw > 180.0f) yaw += 360.0f * std::floor((current - yaw + 180.0f) / 360.0f);
    while (yaw - current > 180.0f)
        yaw -= 360.0f;
    while (current - yaw > 180.0f)
        yaw += 360.0f;
    return yaw;
}

} // namespace

void followCamera(Level &level, Camera &camera) {
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return;
    const Item &c = level.items[index];
    camera.targetPosition =
        add(camera.targetPosition, scale(subtract(followSpot(c), camera.targetPosition), kFollowEasing));
    cameraLookAt(camera, lookAtPoint(c));
}

void bringCameraHome(Level &level, Camera &camera, const Camera &start) {
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) {
        camera.targetPosition = start.targetPosition;
        camera.targetYaw = nearestTurn(start.targetYaw, camera.yaw);
        camera.targetPitch = start.targetPitch;
        return;
    }
    camera.targetPosition = followSpot(level.items[index]);
    cameraLookAt(camera, lookAtPoint(level.items[index]));
}

void cameraLookAt(Camera &camera, Vec4 point) {
    Vec4 d = subtract(point, camera.targetPosition);
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
    if (!(squared >= 0.0f)) return; // not a number: leave the aim as it is
    d = normalise(d);
    constexpr float kDegrees = 180.0f / 3.14159265f;
    // The view looks along -(sin yaw, cos yaw) and down for a positive pitch (the camera's
    // matrices roll the level's y-down world over), the way the character placed at the camera
    // faces yaw - 180: aim that way at the point, or the camera would look away from it.
    const float yaw = std::atan2(-d.x, -d.z) * kDegrees + 360.0f;
    camera.targetYaw = nearestTurn(yaw, camera.yaw);
    camera.targetPitch = std::atan2(d.y, 1.0f) * kDegrees;
}
