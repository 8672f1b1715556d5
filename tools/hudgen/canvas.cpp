// Supersampled shape filling and the box filter of the mip chains.
#include "hudgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace hudgen {

namespace {
constexpr int kSamples = 4; // per side of a pixel

// Colour is stored unmultiplied, so the weighted sum is divided by the resulting alpha. White at a
// = 0.5 over a clear pixel gives oa = 0.5 and v = 0.5 / 0.5 = 1, stored as 255 with alpha 128.
void blend(Rgba &dst, float r, float g, float b, float a) {
    // Straight-alpha "over": the pictures keep colour and coverage apart, as DXT3 stores them.
    float da = dst.a / 255.0f;
    float oa = a + da * (1 - a);
    // Zero only when source and destination are both clear; leaving here keeps mix from dividing
    // by zero.
    if (oa <= 0) return;
    auto mix = [&](uint8_t d, float s) {
        float v = (s * a + d / 255.0f * da * (1 - a)) / oa;
        return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    dst = {mix(dst.r, r), mix(dst.g, g), mix(dst.b, b), uint8_t(std::lround(oa * 255))};
}
} // namespace

Picture blankPicture(int width, int height, Rgba fill) {
    Picture p;
    p.width = width, p.height = height;
    p.pixels.assign(size_t(width) * size_t(height), fill);
    return p;
}

void fill(Picture &picture, const Shape &shape, Rgba colour) {
    shade(picture, [&](float x, float y) { return shape(x, y) ? colour : Rgba{}; });
}

void shade(Picture &picture, const Shading &shading) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The half-step offset centres the samples in their cells, at 0.125, 0.375,
                    // 0.625 and 0.875 of the pixel in each direction.
                    Rgba c = shading(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
                    float ca = c.a / 255.0f;
                    // Weighting by alpha keeps the black of clear samples out of the colour. With
                    // 8 of 16 samples opaque red, r and a both reach 8, so blend gets full red at
                    // alpha 8 / 16 = 0.5 and the edge has no dark fringe.
                    r += c.r / 255.0f * ca, g += c.g / 255.0f * ca, b += c.b / 255.0f * ca, a += ca;
                }
            if (a <= 0) continue;
            blend(picture.at(x, y), r / a, g / a, b / a, a / (kSamples * kSamples));
        }
}

Shape roundRect(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // The nearest point of the rectangle shrunk by the radius: the distance to it is zero in
        // the middle and exceeds the radius only beyond a corner's arc. The radius must not exceed
        // half of either side, since std::clamp needs its low bound at or below its high one.
        float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1;
    };
}

Shape segment(float x0, float y0, float x1, float y1, float halfWidth) {
    return [=](float x, float y) {
        float dx = x1 - x0, dy = y1 - y0;
        float length2 = dx * dx + dy * dy;
        // Position of the nearest point along the segment, held to 0..1 so that the ends come out
        // round. Equal end points give t = 0 and so a disc.
        float t = length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0f, 1.0f) : 0;
        float px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= halfWidth * halfWidth;
    };
}

Shape triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    return [=](float x, float y) {
        auto side = [&](float ax, float ay, float bx, float by) {
            return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        };
        float a = side(x0, y0, x1, y1), b = side(x1, y1, x2, y2), c = side(x2, y2, x0, y0);
        // Accepting all-positive or all-negative signs lets callers give the corners in either
        // winding; a zero counts as inside, so the edges belong to the triangle.
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
    };
}

Shape both(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && b(x, y); };
}

Shape without(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

void flipRows(Picture &picture) {
    for (int y = 0; y < picture.height / 2; ++y)
        for (int x = 0; x < picture.width; ++x)
            std::swap(picture.at(x, y), picture.at(x, picture.height - 1 - y));
}

Picture halve(const Picture &picture) {
    Picture out = blankPicture(std::max(1, picture.width / 2), std::max(1, picture.height / 2));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // Once a side is down to 1 pixel, the clamp reads that row or column twice, so
                    // there are still four samples.
                    const Rgba &c = picture.at(std::min(2 * x + dx, picture.width - 1),
                                               std::min(2 * y + dy, picture.height - 1));
                    float ca = c.a + 1.0f; // +1: a fully clear block still averages its colours
                    r += c.r * ca, g += c.g * ca, b += c.b * ca, a += ca;
                }
            // The four +1 weights come off again before alpha is averaged: alphas 255, 255, 0, 0
            // sum to 514, and (514 - 4) / 4 rounds to 128.
            out.at(x, y) = {uint8_t(std::lround(r / a)), uint8_t(std::lround(g / a)),
                            uint8_t(std::lround(b / a)), uint8_t(std::lround((a - 4) / 4))};
        }
    return out;
}

} // namespace hudgen
