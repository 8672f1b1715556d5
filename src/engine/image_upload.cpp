// Upload of block-compressed pictures into texture slots, every complete mip level.
#include "engine/image_upload.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "io/dds.h"

ImageUploadPlan planImageUpload(const Image &image, uint32_t maxTextureSize) {
    ImageUploadPlan plan;
    if (image.width > maxTextureSize || image.height > maxTextureSize) return plan;
    plan.levels = completeMipLevels(image);
    if (plan.levels == 0) return plan;
    plan.internalFormat =
        image.format == kFourCcDxt1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    // The highest level present, not the count: a chain cut short by a truncated file still
    // makes a complete texture. One level samples without mipmaps, for the same reason.
    plan.mipmapped = plan.levels >= 2;
    if (plan.mipmapped) plan.maxLevel = plan.levels - 1;
    return plan;
}

bool uploadImage(Engine &, TextureSlotTable &table, uint32_t slot, const Image &image) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ImageUploadPlan plan = planImageUpload(image, maxSize > 0 ? static_cast<uint32_t>(maxSize) : 0);
    if (plan.levels == 0 || !ext::glCompressedTexImage2D) return false;
    if (bindOrCreateTextureSlot(table, slot) == 0) return false;
    setTextureSampling(GL_LINEAR, image.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    if (plan.mipmapped) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (plan.maxLevel >= 0) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, plan.maxLevel);
    for (int32_t i = 0; i < plan.levels; ++i)
        ext::glCompressedTexImage2D(
            GL_TEXTURE_2D, i, plan.internalFormat, static_cast<GLsizei>(mipLevelWidth(image, i)),
            static_cast<GLsizei>(mipLevelHeight(image, i)), 0, static_cast<GLsizei>(mipLevelSize(image, i)),
            image.pixels.data() + mipLevelOffset(image, i));
    table.loaded[slot] = 1;
    return true;
}
