// Picture and Canvas: the RGBA pictures hudgen draws, with shapes filled at 4 x 4 samples per
// pixel so that edges are smooth at every size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace hudgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba &) const = default;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels; // row-major, row 0 at the top
    Rgba &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba &at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture blankPicture(int width, int height, Rgba fill = {});

// A shape is a test in continuous pixel coordinates: (0, 0) is the top left corner of the picture.
using Shape = std::function<bool(float x, float y)>;
// A shading gives a colour (alpha included) for a point; alpha 0 leaves the picture as it is.
using Shading = std::function<Rgba(float x, float y)>;

// Paints `colour` over the picture where the shape holds, weighted by the samples it covers.
void fill(Picture &picture, const Shape &shape, Rgba colour);
void shade(Picture &picture, const Shading &shading);

Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape segment(float x0, float y0, float x1, float y1, float halfWidth);
Shape triangle(float x0, float y0, float x1, float y1, float x2, float y2);
Shape both(Shape a, Shape b);
Shape without(Shape a, Shape b);

// The picture upside down (for quads that put texture row 0 at the bottom).
void flipRows(Picture &picture);
// Half the size in each direction (never below 1), averaging 2 x 2 pixels weighted by alpha.
Picture halve(const Picture &picture);

} // namespace hudgen
