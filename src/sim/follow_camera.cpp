// The follow camera: eases the free camera's target position behind the character, short of
// any wall, floor or ceiling in between, and aims it at a point above the character's head.
#include "sim/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "base/camera.h"
#include "level/level.h"
#include "sim/animation.h"
#include "sim/camera_line.h"
#include "sim/collision.h"

namespace {

// Behind and above the character (swung round it by `swing` degrees), and the point above its
// head the view looks at.
Vec4 followSpot(const Item &c, float swing = 0) {
    const float a = (c.angleDegrees + swing) * 2.0f * kPiApprox / 360.0f;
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

// Where the camera's lines start: above the character, short of the ceiling.
struct Sight {
    Vec4 pivot;
    int32_t room = kSolid;
};

Sight sightOf(const Level &level, const Item &c) {
    Sight sight;
    int32_t room = openRoomAt(level, c.room, c.position);
    if (room == kSolid) room = openRoomAt(level, (int32_t)findRoomAt(level, c.position), c.position);
    if (room == kSolid) return sight;
    const CameraLine up = cameraLine(level, room, c.position, lookAtPoint(c), 0);
    sight.pivot = awayFromSurfaces(level, up.room, up.end, kCameraMargin);
    sight.room = openRoomAt(level, up.room, sight.pivot);
    return sight;
}

// Behind and above the character, short of whatever stands in between. When that leaves the
// camera too close to see the character (its back to a wall), the camera swings round it to a
// side with room enough, the one nearest to where it is (so that it does not jump from side to
// side as the character turns), or else to the side with the most room.
CameraLine wantedSpot(const Level &level, const Item &c, const Sight &sight, Vec4 current) {
    CameraLine best;
    best.end = followSpot(c);
    if (sight.room == kSolid) return best;
    auto reach = [&sight](const CameraLine &line) { return length(subtract(line.end, sight.pivot)); };
    best = cameraLine(level, sight.room, sight.pivot, best.end, kCameraMargin);
    if (reach(best) >= kRoomEnough) return best;
    bool roomy = false;
    for (const float swing : {45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f}) {
        const CameraLine line =
            cameraLine(level, sight.room, sight.pivot, followSpot(c, swing), kCameraMargin);
        if (reach(line) >= kRoomEnough) {
            if (!roomy ||
                lengthSquared(subtract(line.end, current)) < lengthSquared(subtract(best.end, current)))
                best = line;
            roomy = true;
        } else if (!roomy && reach(line) > reach(best)) {
            best = line;
        }
    }
    return best;
}

// Whether the straight way from `from` to `to` comes within reach of the character's body, an
// upright stretch from its feet to the point the view looks at: a view gliding there would show
// the inside of the character.
bool glideMeetsBody(const Item &c, Vec4 from, Vec4 to) {
    constexpr int kSteps = 16;
    const float top = c.position.y - kLookAtHeight; // y grows downwards
    for (int i = 0; i <= kSteps; ++i) {
        const Vec4 p = add(from, scale(subtract(to, from), static_cast<float>(i) / kSteps));
        const float dx = p.x - c.position.x, dz = p.z - c.position.z;
        const float dy = p.y < top ? top - p.y : (p.y > c.position.y ? p.y - c.position.y : 0.0f);
        if (dx * dx + dy * dy + dz * dz < kBodyClearance * kBodyClearance) return true;
    }
    return false;
}

} // namespace

void followCamera(Level &level, Camera &camera) {
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return;
    const Item &c = level.items[index];
    const Sight sight = sightOf(level, c);
    const CameraLine spot = wantedSpot(level, c, sight, camera.targetPosition);
    camera.targetPosition =
        add(camera.targetPosition, scale(subtract(spot.end, camera.targetPosition), kFollowEasing));
    if (sight.room != kSolid) {
        // An obstacle that came between (a turn towards a wall, a drop) puts the camera at its
        // wanted place at once, which is in the open; only the way back out is eased.
        const CameraLine toTarget =
            cameraLine(level, sight.room, sight.pivot, camera.targetPosition, kCameraMargin);
        int32_t targetRoom = toTarget.room;
        // So does a target the character ran into: a view there would be inside it.
        if (toTarget.blocked || glideMeetsBody(c, camera.targetPosition, camera.targetPosition))
            camera.targetPosition = spot.end, targetRoom = spot.room;
        // The view glides from where it is to the target after this step: when that way is not
        // clear, it goes to the target straight away rather than show the inside of a wall.
        if (cameraLine(level, targetRoom, camera.targetPosition, camera.position, kCameraMargin).blocked)
            camera.position = camera.targetPosition;
        // Nor through the character: a swing round it to its other side goes at once.
        if (glideMeetsBody(c, camera.position, camera.targetPosition))
            camera.position = camera.targetPosition;
    }
    // At the pivot itself there is nothing to aim at: the aim stays.
    if (lengthSquared(subtract(lookAtPoint(c), camera.targetPosition)) > 1.0f)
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
    const Item &c = level.items[index];
    camera.targetPosition = wantedSpot(level, c, sightOf(level, c), camera.targetPosition).end;
    cameraLookAt(camera, lookAtPoint(c));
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
