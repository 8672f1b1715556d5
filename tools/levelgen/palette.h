// Texture page conversions of the writer: one 256-entry 6-bit palette for all pages (index 0
// transparent), 8-bit paletted pages and 16-bit 1:5:5:5 pages.
#pragma once

#include <cstdint>
#include <vector>

#include "levelgen/levelgen.h"

namespace levelgen {

struct Palette {
    std::vector<uint8_t> rgb6 = std::vector<uint8_t>(768, 0);  // 6-bit components
    std::vector<uint8_t> lut = std::vector<uint8_t>(32768, 0); // 5:5:5 colour -> index 1..255
};

// Median cut over the opaque texels of every page (alpha >= 128).
Palette buildPalette(const std::vector<Page> &pages);
// 65536 palette indices; transparent texels get index 0.
std::vector<uint8_t> quantisePage(const Palette &palette, const Page &page);
// 65536 little-endian words: bit 15 opaque, red in bits 10-14.
std::vector<uint8_t> page16(const Page &page);

} // namespace levelgen
