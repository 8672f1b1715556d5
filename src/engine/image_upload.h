// uploadImage: a DDS picture (DXT1 or DXT3) with its complete mip levels into a slot of a
// TextureSlotTable, as the HUD binds it by number.
#pragma once

#include <cstdint>

#include "base/image.h"

struct Engine;
struct TextureSlotTable;

// The GL texture parameters an image gets; apart from GL so that they can be checked in tests.
struct ImageUploadPlan {
    int32_t levels = 0;     // complete levels to upload, 0: nothing is uploaded
    int32_t maxLevel = -1;  // GL_TEXTURE_MAX_LEVEL, -1: left at its default
    bool mipmapped = false; // minification linear-mipmap-linear, else linear
    uint32_t internalFormat = 0;
};
ImageUploadPlan planImageUpload(const Image &image, uint32_t maxTextureSize);

// Uploads the image's complete levels into `slot` (a GL name is made for an empty slot) and marks
// the slot uploaded. An image with no complete level, of another format or larger than the GL
// allows leaves the slot as it was; false then.
bool uploadImage(Engine &engine, TextureSlotTable &table, uint32_t slot, const Image &image);
