// The rays of the edit mode: screen rays, box and triangle hits, object frames, box placement.
#include "sim/edit_ray.h"

#include <cmath>

#include "base/camera.h"

Vec4 screenRay(const Camera &camera, float sx, float sy) {
    const float t = 2.0f * std::tan(degToRad(camera.fieldOfView) / 2.0f);
    Vec4 d = cameraForward(camera);
    d = subtract(d, scale(cameraSide(camera), sx * t));
    d = add(d, scale(cameraUp(camera), sy * t));
    d = normalise(d);
    d.w = 0;
    return d;
}

Vec4 rotateAboutY(Vec4 v, float degrees) {
    const float a = degToRad(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return make(v.x * c - v.z * s, v.y, v.x * s + v.z * c, 0);
}

bool rayBoxHit(Vec4 origin, Vec4 direction, Vec4 boxMin, Vec4 boxMax, Vec4 &hit, Vec4 &normal) {
    Vec4 h, n;
    if (!rayBox(origin, direction, boxMin, boxMax, h, n)) return false;
    // A zero direction from outside the box's slab gives NaN distances: no hit, not a NaN point.
    if (!std::isfinite(h.x) || !std::isfinite(h.y) || !std::isfinite(h.z)) return false;
    hit = h, normal = n;
    return true;
}

bool rayTriangleHit(Vec4 origin, Vec4 direction, Vec4 a, Vec4 b, Vec4 c, Vec4 &hit) {
    const Vec4 e1 = subtract(b, a), e2 = subtract(c, a);
    const Vec4 p = cross(direction, e2);
    const float det = dot(e1, p);
    // Only the negative side counts: the faces are seen from one side. Written so that NaN
    // (a degenerate triangle, a zero direction) misses as well.
    if (!(det < 0)) return false;
    const Vec4 s = subtract(origin, a);
    const float u = dot(s, p) / det;
    if (!(u >= 0 && u <= 1)) return false;
    const Vec4 q = cross(s, e1);
    const float v = dot(direction, q) / det;
    if (!(v >= 0 && u + v <= 1)) return false;
    const float t = dot(e2, q) / det;
    if (!(t >= 0)) return false;
    hit = add(origin, scale(direction, t));
    hit.w = 0;
    return true;
}

Vec4 placeBoxOnHit(Vec4 boxMin, Vec4 boxMax, Vec4 point, Vec4 normal) {
    const Vec4 centre = scale(add(boxMin, boxMax), 0.5f);
    const Vec4 half = scale(subtract(boxMax, boxMin), 0.5f);
    Vec4 p = subtract(point, centre);
    p = add(p, make(half.x * normal.x, half.y * normal.y, half.z * normal.z));
    p.w = 0;
    return p;
}
