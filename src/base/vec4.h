// Vec4, the one value type of all geometry and colours, and the few geometric tests built on it.
// Pure arithmetic: no GL here, so the level model and the simulation can use it in unit tests.
#pragma once

#include <cstdint>

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Degrees to radians the way the whole program does it: 3.141, not pi. Directions of the
// camera and the character depend on the slightly short value.
constexpr long double kDegToRadScale = 1.0L / 180.0L;
constexpr float kPiApprox = 3.141f;
constexpr float kQuarterTurn = 1.5705f; // 90 degrees by the same rule
float degToRad(float degrees);

Vec4 make(float x, float y, float z, float w = 0);
Vec4 add(Vec4 a, Vec4 b);
Vec4 subtract(Vec4 a, Vec4 b);
Vec4 &addTo(Vec4 &a, Vec4 b);
Vec4 &subtractFrom(Vec4 &a, Vec4 b);
Vec4 scale(Vec4 a, float s);
Vec4 divide(Vec4 a, float s);
Vec4 divideComponents(Vec4 a, Vec4 b);

// Three-component operations: w of the inputs is ignored.
float dot(Vec4 a, Vec4 b);
float lengthSquared(Vec4 a);
float length(Vec4 a);
Vec4 normalise(Vec4 a);     // zero length: unchanged; w kept
Vec4 cross(Vec4 a, Vec4 b); // w taken from a
Vec4 negate(Vec4 a);        // w always 0
Vec4 absoluteIntegerParts(Vec4 a);

float minimum(float a, float b);
float maximum(float a, float b);
float maximumOf3(float a, float b, float c);
int absoluteInt(int a);

// Sign-bit test on unnormalised barycentrics: +0 is inside, -0 outside (an edge rule that
// picking and the floor triangles rely on). `tri` points at three consecutive Vec4s.
bool pointInTriangle(Vec4 p, const Vec4 *tri);

// Slab test. A ray starting inside the box reports the hit behind the origin (near < 0).
bool rayBox(Vec4 origin, Vec4 direction, Vec4 boxMin, Vec4 boxMax, Vec4 &hitPoint, Vec4 &hitNormal);

// Hue/saturation/value (0..1) to an RGBA colour. Returns false when the hue falls outside 0..1 and
// no colour (hue outside 0..1).
bool hsvToColour(float hue, float saturation, float value, float alpha, Vec4 &colour);
