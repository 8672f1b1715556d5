// The box-against-frustum test on a camera at the origin looking down -z (90 degrees, square).
#include "engine/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// gluPerspective(90, 1, 1, 1000000), column-major.
Frustum cameraAtOrigin() {
    const float n = 1, f = 1000000, t = 1.0f / std::tan(0.5f * 3.14159265f / 2);
    float projection[16] = {t, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f),
                            0};
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float clip[16];
    multiplyMatrices(projection, identity, clip);
    return frustumFromClipMatrix(clip);
}
} // namespace

TEST(Frustum, BoxesInsideOutsideStraddlingAndBehind) {
    const Frustum f = cameraAtOrigin();
    struct Case {
        const char *what;
        Vec4 min, max;
        bool outside;
    } cases[] = {
        {"ahead", make(-10, -10, -110), make(10, 10, -90), false},
        {"behind the camera", make(-10, -10, 90), make(10, 10, 110), true},
        {"far to the right", make(500, -10, -110), make(600, 10, -90), true},
        {"far above", make(-10, 500, -110), make(10, 600, -90), true},
        {"straddling the right plane", make(50, -10, -110), make(500, 10, -90), false},
        {"holding the eye", make(-1000, -1000, -1000), make(1000, 1000, 1000), false},
        {"beyond the far plane", make(-10, -10, -3000000), make(10, 10, -2000000), true},
        {"touching the side within rounding", make(100.5f, -10, -100), make(200, 10, -100), false},
        {"a point ahead", make(0, 0, -50), make(0, 0, -50), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(boxOutsideFrustum(f, c.min, c.max), c.outside) << c.what;
}

TEST(Frustum, MatrixProductIsColumnMajor) {
    // A translation by (1, 2, 3) after a scale by 2: the point (1, 1, 1) goes to (3, 4, 5).
    float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    float scale2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    float m[16];
    multiplyMatrices(translate, scale2, m);
    const float p[4] = {1, 1, 1, 1};
    float out[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            out[r] += m[k * 4 + r] * p[k];
    EXPECT_FLOAT_EQ(out[0], 3);
    EXPECT_FLOAT_EQ(out[1], 4);
    EXPECT_FLOAT_EQ(out[2], 5);
    EXPECT_FLOAT_EQ(out[3], 1);
}

TEST(Frustum, EyeOfAModelViewAndDistanceToABox) {
    // A camera at (100, -200, 300), turned 90 degrees about y, then the level's y flipped by a
    // half turn about z, the way the camera builds its matrix: the inverse must find the eye.
    const float c = 0, s = 1; // cos and sin of 90 degrees
    // R = Rz(180) * Ry(90); model-view = R * T(-eye).
    const float r[9] = {-c, 0, -s, 0, -1, 0, -s, 0, c}; // row-major
    const float eye[3] = {100, -200, 300};
    float m[16] = {};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m[col * 4 + row] = r[row * 3 + col];
        m[12 + row] = -(r[row * 3] * eye[0] + r[row * 3 + 1] * eye[1] + r[row * 3 + 2] * eye[2]);
    }
    m[15] = 1;
    const Vec4 found = eyeFromModelView(m);
    EXPECT_NEAR(found.x, 100, 1e-3);
    EXPECT_NEAR(found.y, -200, 1e-3);
    EXPECT_NEAR(found.z, 300, 1e-3);

    const Vec4 lo = make(0, 0, 0), hi = make(10, 10, 10);
    EXPECT_FLOAT_EQ(distanceToBox(make(5, 5, 5), lo, hi), 0);   // inside
    EXPECT_FLOAT_EQ(distanceToBox(make(13, 5, 5), lo, hi), 3);  // beside a face
    EXPECT_FLOAT_EQ(distanceToBox(make(-3, -4, 5), lo, hi), 5); // beside an edge
}
