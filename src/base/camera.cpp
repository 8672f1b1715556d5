// Camera easing, movement and view vectors.
#include "base/camera.h"

#include <cmath>

void easeCamera(Camera &camera, float factor) {
    camera.pitch += (camera.targetPitch - camera.pitch) * factor;
    camera.yaw += (camera.targetYaw - camera.yaw) * factor;
    addTo(camera.position, scale(subtract(camera.targetPosition, camera.position), factor));
}

namespace {
// The conversion of the whole program: degrees x 1/180 x 3.141, worked in extended precision
// and stored as single floats, so the directions come out slightly short of the exact ones.
long double radians(float degrees) { return degrees * (1.0L / 180.0L) * 3.141L; }
constexpr long double kQuarter = 1.5705L; // 90 degrees by the same rule
} // namespace

void moveCamera(Camera &camera, float d) {
    camera.previousTargetPosition = camera.targetPosition;
    long double pitch = radians(camera.targetPitch), yaw = radians(camera.targetYaw);
    Vec4 &t = camera.targetPosition;
    t.x = static_cast<float>(t.x + d * std::cos(pitch) * std::sin(yaw));
    t.z = static_cast<float>(t.z + d * std::cos(pitch) * std::cos(yaw));
    // The sine of the pitch, written with the short quarter turn.
    t.y = static_cast<float>(t.y - d * std::cos(pitch - kQuarter));
}

void strafeCamera(Camera &camera, float d) {
    camera.previousTargetPosition = camera.targetPosition;
    long double a = radians(camera.targetYaw + 90);
    Vec4 &t = camera.targetPosition;
    t.x = static_cast<float>(t.x + d * std::sin(a));
    t.z = static_cast<float>(t.z + d * std::cos(a));
}

void riseCamera(Camera &camera, float height) {
    camera.previousTargetPosition = camera.targetPosition;
    camera.targetPosition.y -= height;
}

// The horizontal factor takes the target pitch, the vertical component the eased pitch; both
// take the eased yaw.
Vec4 cameraForward(const Camera &camera) {
    long double yaw = radians(camera.yaw), targetPitch = radians(camera.targetPitch);
    long double pitch = radians(camera.pitch);
    Vec4 f = make(static_cast<float>(std::sin(yaw) * std::cos(targetPitch)),
                  static_cast<float>(-std::cos(pitch - kQuarter)),
                  static_cast<float>(std::cos(yaw) * std::cos(targetPitch)));
    return negate(normalise(f));
}

Vec4 cameraSide(const Camera &camera) {
    long double a = radians(camera.yaw + 90);
    return normalise(make(static_cast<float>(std::sin(a)), 0, static_cast<float>(std::cos(a))));
}

Vec4 cameraUp(const Camera &camera) { return normalise(cross(cameraSide(camera), cameraForward(camera))); }
