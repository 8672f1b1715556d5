// DDS pictures: reading a block-compressed (DXT1, DXT3) file into an Image, and where each of its
// mip levels lies. The file is untrusted: nothing is read past the buffer, and a level whose bytes
// are not all there counts as missing.
#pragma once

#include <cstdint>

#include "base/dynarray.h"
#include "base/image.h"

constexpr uint32_t kFourCcDxt1 = 0x31545844; // "DXT1" read as a little-endian u32
constexpr uint32_t kFourCcDxt3 = 0x33545844; // "DXT3"
constexpr uint32_t kFourCcDxt5 = 0x35545844; // "DXT5"
constexpr int32_t kDdsHeaderSize = 128;      // the magic and the 124-byte header
constexpr uint32_t kDdsFourCcFlag = 4;       // pixel-format flag: the four-character code is given

// Reads a DXT1 or DXT3 file: format, width, height, mip count (minus the header's count: largest
// level first) and pixels (every byte after the header). Any other file, a file shorter than the
// header included, leaves the image unchanged. The clamp flag is not touched.
void readDds(DynArray<uint8_t> &buffer, Image &image);

// Levels the image claims: the magnitude of its mip count.
int32_t mipLevelCount(const Image &image);
// Level i measures width >> i by height >> i, never less than 1.
uint32_t mipLevelWidth(const Image &image, int32_t level);
uint32_t mipLevelHeight(const Image &image, int32_t level);
// Bytes of level i: 8 (DXT1) or 16 (DXT3, DXT5) per 4 x 4 block, a level below 4 x 4 still one block.
int64_t mipLevelSize(const Image &image, int32_t level);
// Offset of level i in the pixels: after the larger levels for a negative (or zero) mip count,
// after the smaller ones for a positive count. Saturates instead of wrapping for absurd sizes.
int64_t mipLevelOffset(const Image &image, int32_t level);
// Levels 0, 1, ... that may be uploaded: the claimed ones, at most down to 1 x 1, stopping at the
// first whose bytes run past the pixels. 0 for an image without a size or not DXT1 / DXT3.
int32_t completeMipLevels(const Image &image);
