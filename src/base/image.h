// Image: a picture as the program keeps it, either plain pixels (level texture pages) or the
// block-compressed levels of a DDS file. Lives here so that the DDS reader in io/ can fill it.
#pragma once

#include <cstdint>

#include "base/dynarray.h"

// Width x height pixels, or compressed DXT data; level pages and DDS pictures alike.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0; // bits per pixel, or the four-character code of DXT1 / DXT3
    DynArray<uint8_t> pixels{0, 2048, 1};
    int32_t mipCount = 0; // negative: levels stored largest first (DDS)
    uint32_t pageIndex = 0;
    uint8_t clamp = 0; // 1: clamp to edge, 0: repeat
};
