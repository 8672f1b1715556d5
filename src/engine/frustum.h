// The view frustum as six planes taken from a clip matrix, and the test that tells a box wholly
// outside it. Pure arithmetic, so it is tested without a GL context.
#pragma once

#include "base/vec4.h"

struct Frustum {
    // a x + b y + c z + d >= 0 inside; (a, b, c) of unit length, so d is a distance.
    Vec4 planes[6];
};

// From a column-major 4 x 4 clip matrix (projection times model-view, as GL keeps them).
Frustum frustumFromClipMatrix(const float clip[16]);

// The product of two column-major matrices, a times b.
void multiplyMatrices(const float a[16], const float b[16], float out[16]);

// True only when the box lies wholly on the outer side of one plane (by more than a unit, so
// rounding never drops a box that touches the view). A box that straddles a plane, or holds
// the eye, is not outside.
bool boxOutsideFrustum(const Frustum &frustum, Vec4 min, Vec4 max);

// Where the eye is in the space a model-view matrix (column-major) takes to eye space.
Vec4 eyeFromModelView(const float modelView[16]);
// How far a point lies from a box (0 inside it).
float distanceToBox(Vec4 p, Vec4 min, Vec4 max);
