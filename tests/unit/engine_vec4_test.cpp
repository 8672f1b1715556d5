// Vec4 arithmetic and the geometric tests: the edge cases that picking, floors and colours rely on.
#include "base/vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Checks the vector arithmetic and the geometric helpers against results worked out by hand.
// expectVec compares all four components to within a few float steps and prints a label naming the
// rule that failed. The ray and colour tests preset their outputs to 9 or 7, values that no case
// expects, so an output left unwritten can be told from a computed one.
void expectVec(Vec4 v, float x, float y, float z, float w, const char *what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}
} // namespace

TEST(Vec4, FourthComponentRules) {
    expectVec(normalise(make(0, 0, 0, 5)), 0, 0, 0, 5, "zero length stays as it is");
    // The length comes from x, y and z alone: 3, 0, 4 gives 5, hence 0.6 and 0.8, while the 7
    // passes through undivided.
    expectVec(normalise(make(3, 0, 4, 7)), 0.6f, 0, 0.8f, 7, "normalise keeps w");
    expectVec(cross(make(1, 0, 0, 9), make(0, 1, 0, 4)), 0, 0, 1, 9, "cross takes w from a");
    expectVec(negate(make(1, -2, 3, 9)), -1, 2, -3, 0, "negate clears w");
    expectVec(add(make(1, 2, 3, 4), make(1, 1, 1, 1)), 2, 3, 4, 5, "add includes w");
    expectVec(divideComponents(make(2, 4, 6, 8), make(2, 2, 2, 2)), 1, 2, 3, 4, "divide includes w");
    // 4 + 10 + 18 = 32; counting w would add 10000.
    EXPECT_FLOAT_EQ(dot(make(1, 2, 3, 100), make(4, 5, 6, 100)), 32) << "dot ignores w";
    Vec4 a = make(1, 1, 1, 1);
    Vec4 &r = addTo(a, make(1, 2, 3, 4));
    EXPECT_EQ(&r, &a);
    expectVec(a, 2, 3, 4, 5, "addTo changes a");
    Vec4 parts = absoluteIntegerParts(make(-2.7f, 3.9f, -0.5f, 8));
    expectVec(parts, 2, 3, 0, 0, "truncated, made positive, w 0");
    // The float comparison above takes -0 and +0 as equal, so the sign bit needs a check of its
    // own.
    EXPECT_FALSE(std::signbit(parts.z)) << "-0.5 truncates to +0";
}

TEST(Vec4, AnglesUseTheShortPi) {
    EXPECT_EQ(degToRad(90), kQuarterTurn);
    // The half turn is 3.141, about 0.0006 short of pi, far more than the float comparison
    // forgives. Code that mixes these angles with M_PI will not meet exactly.
    EXPECT_FLOAT_EQ(degToRad(180), 3.141f);
    EXPECT_NE(degToRad(180), static_cast<float>(M_PI));
}

TEST(Vec4, ScalarHelpers) {
    // The largest value takes each of the three positions in turn, so every argument has to be
    // considered.
    EXPECT_EQ(maximumOf3(1, 5, 3), 5);
    EXPECT_EQ(maximumOf3(5, 1, 3), 5);
    EXPECT_EQ(maximumOf3(1, 3, 5), 5);
    EXPECT_EQ(minimum(2, 2), 2);
    EXPECT_EQ(absoluteInt(-7), 7);
}

TEST(Vec4, PointInTriangleSignBitRule) {
    // The triangle lies in the x-z plane with legs of 4, so a point is inside when x and z are not
    // negative and x + z is below 4: (1, 1) sums to 2 and is in, (2, 2) sums to 4 and is out.
    const Vec4 tri[3] = {make(0, 0, 0), make(4, 0, 0), make(0, 0, 4)};
    struct Case {
        const char *name;
        Vec4 p;
        bool inside;
    };
    const Case cases[] = {
        {"interior", make(1, 0, 1), true},
        {"on edge t0-t1 (v = +0)", make(2, 0, 0), true},
        {"corner t0", make(0, 0, 0), true},
        {"on edge t1-t2 (u + v = denominator)", make(2, 0, 2), false},
        {"outside beyond t1-t2", make(3, 0, 3), false},
        {"outside negative side", make(-1, 0, 1), false},
        {"height ignored for a point above", make(1, 50, 1), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointInTriangle(c.p, tri), c.inside) << c.name;
}

TEST(Vec4, RayAgainstBox) {
    const Vec4 lo = make(-1, -1, -1), hi = make(1, 1, 1);
    struct Case {
        const char *name;
        Vec4 origin, direction;
        bool hit;
        Vec4 point, normal;
    };
    // Along +x the box planes lie at distances 4 and 6 from x = -5, and the nearer one gives the
    // hit at -1. From 0 they lie at -1 and 1, still a hit. From 5 they lie at -6 and -4, both
    // behind, so it misses.
    const Case cases[] = {
        {"from outside along +x", make(-5, 0, 0), make(1, 0, 0), true, make(-1, 0, 0), make(-1, 0, 0)},
        {"from above along -y", make(0.5f, 5, 0), make(0, -1, 0), true, make(0.5f, 1, 0), make(0, 1, 0)},
        // Starting inside: near is negative and the hit lies behind the origin.
        {"from inside", make(0, 0, 0), make(1, 0, 0), true, make(-1, 0, 0), make(-1, 0, 0)},
        {"box behind the ray", make(5, 0, 0), make(1, 0, 0), false, {}, {}},
        {"parallel and beside the box", make(0, 5, 0), make(1, 0, 0), false, {}, {}},
        {"diagonal miss", make(-5, 0, 3), make(1, 0, 0.1f), false, {}, {}},
    };
    for (const Case &c : cases) {
        Vec4 point{9, 9, 9, 9}, normal{9, 9, 9, 9};
        ASSERT_EQ(rayBox(c.origin, c.direction, lo, hi, point, normal), c.hit) << c.name;
        if (!c.hit) continue;
        // The expected w is 0 although the outputs start at 9, so a hit has to write the fourth
        // component too.
        expectVec(point, c.point.x, c.point.y, c.point.z, 0, c.name);
        expectVec(normal, c.normal.x, c.normal.y, c.normal.z, 0, c.name);
    }
}

TEST(Vec4, HsvColour) {
    struct Case {
        float hue;
        bool set;
        Vec4 colour;
    };
    const Case cases[] = {
        {0.0f, true, make(1, 0, 0, 0.5f)},
        {1.0f / 6, true, make(1, 1, 0, 0.5f)},
        {2.0f / 6, true, make(0, 1, 0, 0.5f)},
        {3.0f / 6, true, make(0, 1, 1, 0.5f)},
        {4.0f / 6, true, make(0, 0, 1, 0.5f)},
        {5.0f / 6, true, make(1, 0, 1, 0.5f)},
        {1.0f, true, make(1, 0, 0, 0.5f)}, // i = 6 gives the colour of hue 0
        {1.2f, false, {}},
        {-0.1f, false, {}},
        {std::numeric_limits<float>::quiet_NaN(), false, {}},
        {1e30f, false, {}},
    };
    for (const Case &c : cases) {
        Vec4 colour{7, 7, 7, 7};
        ASSERT_EQ(hsvToColour(c.hue, 1, 1, 0.5f, colour), c.set) << "hue " << c.hue;
        if (c.set) {
            // A hue such as 1/6 may land just beside the sector border after scaling. The colours
            // of both sectors meet there, so a small tolerance accepts either side.
            EXPECT_NEAR(colour.x, c.colour.x, 1e-5) << "hue " << c.hue;
            EXPECT_NEAR(colour.y, c.colour.y, 1e-5) << "hue " << c.hue;
            EXPECT_NEAR(colour.z, c.colour.z, 1e-5) << "hue " << c.hue;
            EXPECT_EQ(colour.w, 0.5f);
        } else {
            EXPECT_EQ(colour.x, 7) << "no colour is written";
        }
    }
}
