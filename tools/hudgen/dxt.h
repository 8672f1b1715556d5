// A small S3TC encoder: 4 x 4 blocks of a Picture as DXT1 or DXT3, and whole DDS files with a
// full mip chain down to 1 x 1.
#pragma once

#include <cstdint>
#include <vector>

#include "hudgen/canvas.h"

namespace hudgen {

enum class Dxt { dxt1, dxt3 };

// One block from 16 pixels (row-major). DXT1 keeps pixels with alpha below 128 transparent
// (3-colour mode) and the rest opaque; DXT3 keeps 4 bits of alpha per pixel.
void encodeBlock(const Rgba pixels[16], Dxt format, uint8_t *out);
// What a decoder makes of a block: the reverse of encodeBlock, for checking it.
void decodeBlock(const uint8_t *block, Dxt format, Rgba pixels[16]);

// The DDS file: 128-byte header, then every level, largest first.
std::vector<uint8_t> encodeDds(const Picture &picture, Dxt format);

} // namespace hudgen
