// The overview camera: a box framed at a fixed slant, and the box of a level's starting rooms.
#include "sim/overview_camera.h"

#include "level/level.h"
#include "sim/flip_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// A hair inside the frustum's sides, so that no corner is lost to rounding at the edge.
constexpr double kMargin = 0.97;
// Well past the projection's near plane (1 unit): a box of one point is still seen from somewhere.
constexpr double kNearest = 256;
constexpr double kRadians = std::numbers::pi / 180;

struct Axis {
    double x, y, z;
    double dot(double px, double py, double pz) const { return x * px + y * py + z * pz; }
};

bool finiteBox(Vec4 low, Vec4 high) {
    for (float v : {low.x, low.y, low.z, high.x, high.y, high.z})
        if (!std::isfinite(v)) return false;
    return low.x <= high.x && low.y <= high.y && low.z <= high.z;
}

void widen(Vec4 &low, Vec4 &high, bool &any, Vec4 boxLow, Vec4 boxHigh) {
    if (!finiteBox(boxLow, boxHigh)) return;
    if (!any) {
        low = boxLow, high = boxHigh, any = true;
        return;
    }
    low = make(std::min(low.x, boxLow.x), std::min(low.y, boxLow.y), std::min(low.z, boxLow.z));
    high = make(std::max(high.x, boxHigh.x), std::max(high.y, boxHigh.y), std::max(high.z, boxHigh.z));
}
} // namespace

OverviewCamera overviewCamera(Vec4 low, Vec4 high, float fieldOfView, float aspect) {
    OverviewCamera camera;
    camera.yaw = kOverviewYaw, camera.pitch = kOverviewPitch;
    if (!finiteBox(low, high)) return camera;
    // The view's axes in the world, as the camera matrices turn it (y grows downwards, so a
    // positive pitch looks down).
    const double yaw = kOverviewYaw * kRadians, pitch = kOverviewPitch * kRadians;
    const Axis forward{-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    const Axis right{-std::cos(yaw), 0, std::sin(yaw)};
    const Axis up{-std::sin(pitch) * std::sin(yaw), -std::cos(pitch), -std::sin(pitch) * std::cos(yaw)};
    const double fov = std::clamp(static_cast<double>(fieldOfView), 1.0, 179.0) * kRadians;
    const double ty = std::tan(fov / 2) * kMargin;
    const double tx = ty * (aspect > 0 && std::isfinite(aspect) ? aspect : 1.0);

    // Each side of the frustum is a plane through the eye; pushed out until it touches the
    // farthest corner, a pair of opposite sides meets on the line where the eye must stand for
    // that axis. The eye takes the farther back of the two.
    double r[8], u[8], f[8];
    double a = -HUGE_VAL, b = -HUGE_VAL, c = -HUGE_VAL, d = -HUGE_VAL, nearest = HUGE_VAL;
    for (int corner = 0; corner < 8; ++corner) {
        const double px = corner & 1 ? high.x : low.x, py = corner & 2 ? high.y : low.y,
                     pz = corner & 4 ? high.z : low.z;
        r[corner] = right.dot(px, py, pz), u[corner] = up.dot(px, py, pz),
        f[corner] = forward.dot(px, py, pz);
        a = std::max(a, r[corner] - tx * f[corner]), b = std::max(b, -r[corner] - tx * f[corner]);
        c = std::max(c, u[corner] - ty * f[corner]), d = std::max(d, -u[corner] - ty * f[corner]);
        nearest = std::min(nearest, f[corner]);
    }
    const double along = std::min({-(a + b) / (2 * tx), -(c + d) / (2 * ty), nearest - kNearest});
    // From there, the sideways place where the box's picture is centred: the corners' slopes
    // either way from the view's centre line even out (the slopes fall as the eye moves, so
    // halving the interval finds it). On the axis that binds that is where the sides met.
    auto centred = [&](const double *side) {
        double lowSide = *std::min_element(side, side + 8), highSide = *std::max_element(side, side + 8);
        for (int step = 0; step < 64; ++step) {
            const double middle = (lowSide + highSide) / 2;
            double most = -HUGE_VAL, least = HUGE_VAL;
            for (int corner = 0; corner < 8; ++corner) {
                const double slope = (side[corner] - middle) / (f[corner] - along);
                most = std::max(most, slope), least = std::min(least, slope);
            }
            (most + least > 0 ? lowSide : highSide) = middle;
        }
        return (lowSide + highSide) / 2;
    };
    const double alongRight = centred(r), alongUp = centred(u);
    camera.position = make(static_cast<float>(right.x * alongRight + up.x * alongUp + forward.x * along),
                           static_cast<float>(right.y * alongRight + up.y * alongUp + forward.y * along),
                           static_cast<float>(right.z * alongRight + up.z * alongUp + forward.z * along));
    return camera;
}

bool levelStartBox(const Level &level, Vec4 &low, Vec4 &high) {
    bool any = false;
    for (int32_t i = 0; i < level.rooms.count(); ++i) {
        const Room &room = level.rooms[i];
        if (room.geometry.vertices.count() == 0 || !roomDrawn(level, i, false)) continue;
        widen(low, high, any, room.boundsMin, room.boundsMax);
    }
    for (const RoomTRC &room : level.roomsTRC)
        widen(low, high, any, room.boundsMin, room.boundsMax); // an empty room's box is inside out
    return any;
}
