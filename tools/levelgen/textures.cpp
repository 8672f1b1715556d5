// Procedural texture pages of the ready-made levels: stone blocks, bricks, wood, floor tiles,
// water frames, flat swatches for objects, a sky gradient and sprite pictures.
#include "levelgen/textures.h"

#include <algorithm>
#include <cmath>

namespace levelgen {
namespace {

// Works in unsigned arithmetic, where overflow wraps, so equal inputs give equal values and the
// pages come out the same on every run.
uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float rnd(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise with a period, so tiles repeat without seams.
float noise(float x, float y, int period, uint32_t seed) {
    // floor rather than a plain cast keeps fx and fy within 0..1 for negative coordinates too.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // The double modulo maps negative lattice points into 0..period - 1 as well: with period 8,
    // point 8 reads point 0 and -1 reads 7. The period must not be zero.
    auto at = [&](int a, int b) {
        return rnd(((a % period) + period) % period, ((b % period) + period) % period, seed);
    };
    // These weights have zero slope at the lattice points, which hides the grid lines; 0.25
    // becomes about 0.16 and 0.5 stays 0.5.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    float bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Sums four octaves of halving strength, so the result lies in 0..0.9375, not 0..1.
float fbm(float x, float y, int period, uint32_t seed) {
    float sum = 0, amp = 0.5f;
    for (int o = 0; o < 4; ++o) {
        sum += amp * noise(x, y, period, seed + o);
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so every octave repeats over the same
        // distance of the caller's x and y.
        period *= 2;
        amp *= 0.5f;
    }
    return sum;
}

// The clamp matters: bright swatches and clouds exceed 1 and would not fit a byte. The position is
// not checked, so x and y must be within 0..255.
void put(Page &p, int x, int y, float r, float g, float b, float a = 1.0f) {
    uint8_t *t = &p.rgba[(size_t(y) * 256 + x) * 4];
    t[0] = uint8_t(std::clamp(r, 0.0f, 1.0f) * 255);
    t[1] = uint8_t(std::clamp(g, 0.0f, 1.0f) * 255);
    t[2] = uint8_t(std::clamp(b, 0.0f, 1.0f) * 255);
    t[3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255);
}

// Fills a 128 x 128 tile at (ox, oy) with f(u, v) -> colour, u and v in texels of the tile.
template <class F> void tile(Page &p, int ox, int oy, F f) {
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // Preset to opaque, so a pattern needs to write c[3] only when it wants another alpha,
            // as water does.
            float c[4] = {0, 0, 0, 1};
            f(x, y, c);
            put(p, ox + x, oy + y, c[0], c[1], c[2], c[3]);
        }
}

void stoneBlocks(float x, float y, float *c) {
    int row = int(y) / 32;
    // Odd rows shift by half a block, which staggers the vertical joints.
    float xs = x + (row % 2) * 32;
    int col = int(xs) / 64;
    float bx = std::fmod(xs, 64.0f), by = std::fmod(y, 32.0f);
    // Distance to the nearest side of the block: below 2 is the dark joint, 2 to 4 a softer bevel.
    // At bx = 62 and by = 16 it is 2, so the bevel applies.
    float edge = std::min(std::min(bx, 64 - bx), std::min(by, 32 - by));
    // A 128-texel tile spans 128 / 16 = 8 lattice cells, equal to the period, so the noise meets
    // itself at the tile's edges. Change divisor and period together.
    float n = fbm(x / 16, y / 16, 8, 11);
    float tint = 0.85f + 0.3f * rnd(col, row, 3);
    float v = (0.45f + 0.35f * n) * tint;
    if (edge < 2)
        v *= 0.45f;
    else if (edge < 4)
        v *= 0.8f;
    c[0] = v * 1.02f;
    c[1] = v * 0.98f;
    c[2] = v * 0.9f;
}

void bricks(float x, float y, float *c) {
    int row = int(y) / 16;
    float xs = x + (row % 2) * 16;
    int col = int(xs) / 32;
    float bx = std::fmod(xs, 32.0f), by = std::fmod(y, 16.0f);
    // Mortar is drawn on the left and top sides only; the neighbouring bricks supply the other
    // two.
    bool mortar = bx < 2 || by < 2;
    float n = fbm(x / 8, y / 8, 16, 21);
    if (mortar) {
        float m = 0.55f + 0.15f * n;
        c[0] = m, c[1] = m * 0.97f, c[2] = m * 0.9f;
        return;
    }
    float t = 0.8f + 0.35f * rnd(col, row, 5);
    c[0] = (0.55f + 0.2f * n) * t;
    c[1] = (0.27f + 0.1f * n) * t;
    c[2] = (0.18f + 0.08f * n) * t;
}

void wood(float x, float y, float *c) {
    int plank = int(x) / 32;
    float px = std::fmod(x, 32.0f);
    // The noise displaces the sine by up to 40 texels to bend the grain, while the plank number
    // changes seed and phase so that planks differ.
    float grain = 0.5f + 0.5f * std::sin((y + 40 * noise(px / 8, y / 32, 4, 31 + plank)) * 0.35f + plank * 7);
    float n = fbm(x / 8, y / 16, 16, 41);
    float t = 0.85f + 0.25f * rnd(plank, 0, 9);
    float v = (0.5f + 0.2f * grain + 0.15f * n) * t;
    if (px < 1.5f) v *= 0.4f;
    c[0] = v * 0.75f, c[1] = v * 0.5f, c[2] = v * 0.28f;
}

void floorTiles(float x, float y, float *c) {
    float bx = std::fmod(x, 64.0f), by = std::fmod(y, 64.0f);
    bool grout = bx < 2 || by < 2;
    int tx = int(x) / 64, ty = int(y) / 64;
    float n = fbm(x / 16, y / 16, 8, 51);
    float v = grout ? 0.3f : (0.55f + 0.25f * n) * (((tx + ty) % 2) ? 0.85f : 1.0f);
    c[0] = v * 0.95f, c[1] = v * 0.92f, c[2] = v * 0.85f;
}

void water(float x, float y, int frame, float *c) {
    // Each frame advances the waves by a quarter turn, so the two sines are back at their start
    // after four frames.
    float ph = frame * 6.2831853f / 4.0f;
    float w = std::sin(x * 0.098f + ph) * 0.5f + std::sin(y * 0.147f + x * 0.05f - ph) * 0.5f;
    float n = fbm(x / 16 + frame * 0.5f, y / 16, 8, 61);
    c[0] = 0.08f + 0.1f * w + 0.1f * n;
    c[1] = 0.3f + 0.12f * w + 0.15f * n;
    c[2] = 0.45f + 0.15f * w + 0.2f * n;
    // Stored as 204, which is above the threshold of 128 in quantisePage and page16.
    c[3] = 0.8f; // opaque enough for the 1-bit alpha of the older pages
}

} // namespace

std::vector<Page> demoPages() {
    std::vector<Page> pages(4);
    // Page 0: architecture
    tile(pages[0], 0, 0, [](int x, int y, float *c) { stoneBlocks(x, y, c); });
    tile(pages[0], 128, 0, [](int x, int y, float *c) { bricks(x, y, c); });
    tile(pages[0], 0, 128, [](int x, int y, float *c) { wood(x, y, c); });
    tile(pages[0], 128, 128, [](int x, int y, float *c) { floorTiles(x, y, c); });
    // Page 1: four water frames
    for (int f = 0; f < 4; ++f)
        tile(pages[1], (f % 2) * 128, (f / 2) * 128, [f](int x, int y, float *c) { water(x, y, f, c); });
    // Page 2: 16 swatches of 64 x 64 for objects (noisy flat colours)
    for (int s = 0; s < int(kSwatchCount); ++s) {
        const float *base = kSwatchColours[s];
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Brightness varies from 0.85 to about 1.13, and the seed 70 + s gives each swatch
                // its own grain.
                float n = 0.85f + 0.3f * fbm(x / 8.0f, y / 8.0f, 8, 70 + s);
                float edge = (x < 2 || y < 2 || x > 61 || y > 61) ? 0.7f : 1.0f;
                put(pages[2], (s % 4) * 64 + x, (s / 4) * 64 + y, base[0] * n * edge, base[1] * n * edge,
                    base[2] * n * edge);
            }
    }
    // Page 3: sky gradient (left half), sprites (right half)
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x) {
            float t = y / 255.0f;
            // Only noise above 0.5 becomes cloud, adding at most about 0.66; the rest of the sky
            // keeps the plain gradient.
            float cloud = std::max(0.0f, fbm(x / 16.0f, y / 8.0f, 8, 90) - 0.5f) * 1.5f;
            put(pages[3], x, y, 0.25f + 0.4f * t + cloud, 0.45f + 0.35f * t + cloud,
                0.85f + 0.1f * t + cloud);
        }
    // plant sprite at (128, 0), 64 x 64, transparent background
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // dx runs from -1 to just under 1 across the sprite; h is 1 at the top row and 1/64 at
            // the bottom.
            float dx = (x - 32) / 32.0f, h = (64 - y) / 64.0f;
            bool leaf = false;
            for (int k = 0; k < 5; ++k) {
                // The lean grows with the square of the height, so five blades share a root and
                // fan out. For k = 4 and h = 0.5 it is 0.175, about 6 texels.
                float lean = (k - 2) * 0.35f * h * h;
                if (std::fabs(dx - lean) < 0.09f * (1.1f - h) && h < 0.95f - 0.1f * std::abs(k - 2))
                    leaf = true;
            }
            float n = rnd(x, y, 99);
            // Background texels get alpha 0 but keep a green colour, which page16 carries into its
            // words.
            put(pages[3], 128 + x, y, 0.15f + 0.1f * n, 0.45f + 0.3f * h, 0.1f, leaf ? 1.0f : 0.0f);
        }
    // pickup sprite at (192, 0), 32 x 32: a small box with a cross
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The box covers x 3..28 and y 8..28. The cross lies wholly inside it, with bars five
            // texels thick.
            bool in = x >= 3 && x < 29 && y >= 8 && y < 29;
            bool cross =
                (std::abs(x - 16) < 3 && y > 11 && y < 26) || (std::abs(y - 18) < 3 && x > 8 && x < 24);
            if (!in)
                put(pages[3], 192 + x, y, 0, 0, 0, 0);
            else if (cross)
                put(pages[3], 192 + x, y, 0.9f, 0.1f, 0.1f);
            else
                put(pages[3], 192 + x, y, 0.92f, 0.92f, 0.88f);
        }
    return pages;
}

// Every texel is opaque, so a palette built from this page alone has a single used entry.
Page flatPage(uint8_t r, uint8_t g, uint8_t b) {
    Page p;
    for (size_t i = 0; i < 65536; ++i) {
        p.rgba[i * 4] = r;
        p.rgba[i * 4 + 1] = g;
        p.rgba[i * 4 + 2] = b;
        p.rgba[i * 4 + 3] = 255;
    }
    return p;
}

Page noisePage(uint32_t seed) {
    Page p;
    int kind = seed % 4;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float c[4] = {0, 0, 0, 1};
            // Shifts the pattern 7 texels per seed, so seeds 0 and 4, both stone, differ by an
            // offset of 28.
            float fx = x + seed * 7.0f, fy = float(y);
            if (kind == 0)
                stoneBlocks(fx, fy, c);
            else if (kind == 1)
                bricks(fx, fy, c);
            else if (kind == 2)
                wood(fx, fy, c);
            else
                floorTiles(fx, fy, c);
            put(p, x, y, c[0], c[1], c[2], 1.0f);
        }
    return p;
}

} // namespace levelgen
