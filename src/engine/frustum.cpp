// View-frustum planes and the box test.
#include "engine/frustum.h"

#include <algorithm>
#include <cmath>

namespace {
// Element (row r, column c) of a column-major matrix.
float at(const float m[16], int r, int c) { return m[c * 4 + r]; }

Vec4 plane(const float m[16], int row, float sign) {
    Vec4 p = make(at(m, 3, 0) + sign * at(m, row, 0), at(m, 3, 1) + sign * at(m, row, 1),
                  at(m, 3, 2) + sign * at(m, row, 2), at(m, 3, 3) + sign * at(m, row, 3));
    const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (n > 0) p = make(p.x / n, p.y / n, p.z / n, p.w / n);
    return p;
}
} // namespace

void multiplyMatrices(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(a, r, k) * at(b, k, c);
            out[c * 4 + r] = sum;
        }
}

Frustum frustumFromClipMatrix(const float clip[16]) {
    Frustum f;
    // Left, right, bottom, top, near, far: w + x >= 0, w - x >= 0, and so on.
    f.planes[0] = plane(clip, 0, 1);
    f.planes[1] = plane(clip, 0, -1);
    f.planes[2] = plane(clip, 1, 1);
    f.planes[3] = plane(clip, 1, -1);
    f.planes[4] = plane(clip, 2, 1);
    f.planes[5] = plane(clip, 2, -1);
    return f;
}

bool boxOutsideFrustum(const Frustum &frustum, Vec4 min, Vec4 max) {
    constexpr float kTolerance = 1.0f;
    for (const Vec4 &p : frustum.planes) {
        // The corner furthest along the plane's normal.
        const float x = p.x >= 0 ? max.x : min.x, y = p.y >= 0 ? max.y : min.y, z = p.z >= 0 ? max.z : min.z;
        if (p.x * x + p.y * y + p.z * z + p.w < -kTolerance) return true;
    }
    return false;
}

Vec4 eyeFromModelView(const float m[16]) {
    // The inverse of the 3 x 3 part by cofactors, applied to minus the translation.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    const float tx = -m[12], ty = -m[13], tz = -m[14];
    return make((A * tx + (c * h - b * i) * ty + (b * f - c * e) * tz) / det,
                (B * tx + (a * i - c * g) * ty + (c * d - a * f) * tz) / det,
                (C * tx + (b * g - a * h) * ty + (a * e - b * d) * tz) / det);
}

float distanceToBox(Vec4 p, Vec4 min, Vec4 max) {
    const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
    const float dy = std::max({min.y - p.y, 0.0f, p.y - max.y});
    const float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
