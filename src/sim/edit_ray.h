// The rays of the edit mode: a ray through the pointer, the box and triangle tests, turning a
// point into an object's frame, and where a box sits on a surface it was dropped on.
#pragma once

#include "base/vec4.h"

struct Camera;

// Unit direction through screen offset (sx, sy) from the view centre; sx grows to the right,
// sy downwards, both in view widths.
Vec4 screenRay(const Camera &camera, float sx, float sy);
// (x cos a - z sin a, y, x sin a + z cos a, 0): takes a world offset into the frame of an
// object turned by `degrees`; minus the angle takes it back.
Vec4 rotateAboutY(Vec4 v, float degrees);
// Slab test. The normal is that of the box face the hit lies on (zero for a ray that starts
// inside: the hit is then behind the origin).
bool rayBoxHit(Vec4 origin, Vec4 direction, Vec4 boxMin, Vec4 boxMax, Vec4 &hit, Vec4 &normal);
// One-sided: only a triangle whose corners run one way round as seen from the origin is hit
// (the way room faces face the viewer); rays parallel to it and hits behind the origin miss.
bool rayTriangleHit(Vec4 origin, Vec4 direction, Vec4 a, Vec4 b, Vec4 c, Vec4 &hit);
// The position that puts box (boxMin, boxMax) against `point` on the side `normal` points to.
Vec4 placeBoxOnHit(Vec4 boxMin, Vec4 boxMax, Vec4 point, Vec4 normal);
