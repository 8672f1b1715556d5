// Procedural texture pages of the ready-made levels.
#pragma once

#include <cstddef>
#include <vector>

#include "levelgen/levelgen.h"

namespace levelgen {

// Swatches on demo page 2: 64 x 64 cells, index s at ((s % 4) * 64, (s / 4) * 64).
enum Swatch : int {
    SwSkin,
    SwShirt,
    SwTrousers,
    SwHair,
    SwBoots,
    SwGold,
    SwMetal,
    SwDarkWood,
    SwStone,
    SwRed,
    SwWhite,
    SwBlack,
    SwGreen,
    SwBlue,
    SwSand,
    SwGrey
};
constexpr size_t kSwatchCount = 16;
constexpr float kSwatchColours[kSwatchCount][3] = {
    {0.85f, 0.62f, 0.48f}, {0.2f, 0.45f, 0.5f},  {0.45f, 0.32f, 0.2f},  {0.3f, 0.18f, 0.1f},
    {0.25f, 0.17f, 0.1f},  {0.95f, 0.75f, 0.2f}, {0.7f, 0.72f, 0.75f},  {0.4f, 0.26f, 0.12f},
    {0.55f, 0.53f, 0.5f},  {0.75f, 0.1f, 0.08f}, {0.95f, 0.95f, 0.92f}, {0.08f, 0.08f, 0.08f},
    {0.2f, 0.55f, 0.2f},   {0.15f, 0.25f, 0.7f}, {0.8f, 0.7f, 0.5f},    {0.45f, 0.45f, 0.45f}};

// Page 0: stone blocks (0,0), bricks (128,0), wood (0,128), floor tiles (128,128), 128 x 128 each.
// Page 1: water frames 0..3 at (0,0), (128,0), (0,128), (128,128).
// Page 2: swatches. Page 3: sky gradient (0,0) 128 x 256, plant sprite (128,0) 64 x 64,
// pickup sprite (192,0) 32 x 32.
std::vector<Page> demoPages();
Page flatPage(uint8_t r, uint8_t g, uint8_t b);
Page noisePage(uint32_t seed);

} // namespace levelgen
