// Vec4 arithmetic and the point-in-triangle, ray-box and HSV helpers.
#include "base/vec4.h"

#include <cmath>
#include <cstring>

// The product is worked out in long double and rounded to float once. 90 degrees gives about
// 1.5705, the value of kQuarterTurn.
float degToRad(float degrees) { return static_cast<float>(degrees * kDegToRadScale * kPiApprox); }

Vec4 make(float x, float y, float z, float w) { return Vec4{x, y, z, w}; }
Vec4 add(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 subtract(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 &addTo(Vec4 &a, Vec4 b) { return a = add(a, b); }
Vec4 &subtractFrom(Vec4 &a, Vec4 b) { return a = subtract(a, b); }
Vec4 scale(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
Vec4 divide(Vec4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
Vec4 divideComponents(Vec4 a, Vec4 b) { return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}; }

// Products and sum are kept in long double and rounded once at the end, so terms that nearly
// cancel lose less precision.
float dot(Vec4 a, Vec4 b) {
    long double d = static_cast<long double>(a.x) * b.x + static_cast<long double>(a.y) * b.y +
                    static_cast<long double>(a.z) * b.z;
    return static_cast<float>(d);
}
float lengthSquared(Vec4 a) { return dot(a, a); }
float length(Vec4 a) { return std::sqrt(lengthSquared(a)); }

Vec4 normalise(Vec4 a) {
    float len = length(a);
    // Only an exact zero length is caught; dividing by it would turn the components into NaN.
    if (len == 0) return a;
    return {a.x / len, a.y / len, a.z / len, a.w};
}

Vec4 cross(Vec4 a, Vec4 b) {
    return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y, a.w};
}

Vec4 negate(Vec4 a) { return {-a.x, -a.y, -a.z, 0}; }

// Drops the fraction, then the sign: -2.7 gives 2. For -0.5 trunc yields -0, which is not below
// zero and so takes the second branch.
static float absTrunc(float v) {
    float t = std::trunc(v);
    return t < 0 ? -t : t + 0.0f; // + 0.0f turns -0 into +0
}
Vec4 absoluteIntegerParts(Vec4 a) { return {absTrunc(a.x), absTrunc(a.y), absTrunc(a.z), 0}; }

float minimum(float a, float b) { return a < b ? a : b; }
float maximum(float a, float b) { return b < a ? a : b; }
float maximumOf3(float a, float b, float c) {
    if (b <= a) return c < a ? a : c;
    return c < b ? b : c;
}
int absoluteInt(int a) { return a < 0 ? -a : a; }

// Reads the raw bit because f < 0 is false for -0, and pointInTriangle has to tell the two zeros
// apart.
static bool signBit(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return (bits >> 31) != 0;
}

bool pointInTriangle(Vec4 p, const Vec4 *tri) {
    Vec4 e1 = subtract(tri[1], tri[0]);
    Vec4 e2 = subtract(tri[2], tri[0]);
    Vec4 e3 = subtract(p, tri[0]);
    float d00 = dot(e1, e1), d01 = dot(e1, e2), d11 = dot(e2, e2);
    float d20 = dot(e3, e1), d21 = dot(e3, e2);
    // u and v stay multiplied by this denominator, which saves a division; the usual u + v < 1
    // becomes u + v < denominator. For the triangle (0,0), (4,0), (0,4) and p = (1,1), u = v = 64
    // and denominator = 256, so rest is -128: inside. At (2,2), on the edge opposite tri[0], rest
    // is +0: outside.
    float denominator = d00 * d11 - d01 * d01;
    float u = d20 * d11 - d21 * d01;
    float v = d21 * d00 - d20 * d01;
    float rest = u + v - denominator;
    return !signBit(u) && !signBit(v) && signBit(rest);
}

bool rayBox(Vec4 origin, Vec4 direction, Vec4 boxMin, Vec4 boxMax, Vec4 &hitPoint, Vec4 &hitNormal) {
    // A zero direction component divides to an infinity on purpose: that axis never limits.
    Vec4 inverse = divideComponents(Vec4{1, 1, 1, 0}, direction);
    float o[3] = {origin.x, origin.y, origin.z};
    float inv[3] = {inverse.x, inverse.y, inverse.z};
    float mn[3] = {boxMin.x, boxMin.y, boxMin.z};
    float mx[3] = {boxMax.x, boxMax.y, boxMax.z};
    float nearT = 0, farT = 0;
    for (int a = 0; a < 3; ++a) {
        // With a zero direction component, an origin strictly between the two faces gives
        // infinities of opposite sign, leaving the interval as it was. An origin outside them
        // gives two of the same sign, which ends as a miss below.
        float t1 = (mn[a] - o[a]) * inv[a];
        float t2 = (mx[a] - o[a]) * inv[a];
        float lo = minimum(t1, t2), hi = maximum(t1, t2);
        // The first axis sets the interval instead of being compared with the initial zeros;
        // otherwise nearT could not go negative for an origin inside the box.
        nearT = a == 0 ? lo : maximum(nearT, lo);
        farT = a == 0 ? hi : minimum(farT, hi);
    }
    // The whole box lies behind the origin.
    if (farT < 0) return false;
    // The ray leaves one slab before it enters another, so the intervals share no point.
    if (nearT > farT) return false;
    hitPoint = add(origin, scale(direction, nearT));
    hitNormal = Vec4{};
    // Later tests overwrite earlier ones: at a corner z wins over y, and y over x.
    if (hitPoint.x >= boxMax.x) hitNormal = {1, 0, 0, 0};
    if (hitPoint.x <= boxMin.x) hitNormal = {-1, 0, 0, 0};
    if (hitPoint.y >= boxMax.y) hitNormal = {0, 1, 0, 0};
    if (hitPoint.y <= boxMin.y) hitNormal = {0, -1, 0, 0};
    if (hitPoint.z >= boxMax.z) hitNormal = {0, 0, 1, 0};
    if (hitPoint.z <= boxMin.z) hitNormal = {0, 0, -1, 0};
    return true;
}

bool hsvToColour(float hue, float saturation, float value, float alpha, Vec4 &colour) {
    float h6 = hue * 6;
    // A hue far outside 0..1 (or NaN) cannot be converted to int safely; it sets no colour anyway.
    if (!(h6 > -1.0f && h6 < 8.0f)) return false;
    // i picks one of six hue sectors and f is the position within it. Hue 0.25 at full saturation
    // and value gives h6 = 1.5, i = 1, f = 0.5, q = 0.5 and p = 0, so the colour is (0.5, 1, 0).
    int i = static_cast<int>(std::floor(h6));
    float f = h6 - i;
    float p = value * (1 - saturation);
    float q = value * (1 - saturation * f);
    float t = value * (1 - saturation * (1 - f));
    switch (i) {
    case 0:
    // Hue 1 lands here with f = 0 and gives the same red as hue 0.
    case 6: colour = {value, t, p, alpha}; return true;
    case 1: colour = {q, value, p, alpha}; return true;
    case 2: colour = {p, value, t, alpha}; return true;
    case 3: colour = {p, q, value, alpha}; return true;
    case 4: colour = {t, p, value, alpha}; return true;
    case 5: colour = {value, p, q, alpha}; return true;
    // Sectors -1 and 7 pass the range check above but end here, with `colour` left untouched.
    default: return false;
    }
}
