// The texture atlas: 16 x 8 cells of 256 x 256 texels, page p at (256 (p mod 16), 256 (p div 16)),
// filled a few pages per frame, with the white block untextured faces sample.
#include "render/atlas.h"

#include "engine/gl.h"
#include "level/level.h"
#include "render/level_renderer.h"

#include <chrono>

namespace {
constexpr int32_t kPageSize = 256;
constexpr int32_t kPageBytes = kPageSize * kPageSize * 4;
constexpr int32_t kCells = 128;         // 16 columns x 8 rows
constexpr double kUploadBudget = 0.004; // seconds per frame

void writeWhiteBlock(GLint x, GLint y) {
    static const uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, white);
}
} // namespace

void createAtlas(Atlas &atlas, int32_t width, int32_t height) {
    if (atlas.texture != 0) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Clamp to the edge texels rather than to a border colour: faces on a missing page (128 or
    // more) then show the atlas edge instead of a fade to black.
    setTextureSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    atlas.texture = name;
    atlas.width = static_cast<float>(width);
    atlas.height = static_cast<float>(height);
    writeWhiteBlock(width - 2, height - 2);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool uploadTexturePages(LevelRenderer &renderer, const Level &level) {
    followLevel(renderer, level);
    Atlas &atlas = renderer.atlas;
    const int32_t pages = level.texturePages.count();
    if (pages < atlas.pagesUploaded) return true;
    const auto start = std::chrono::steady_clock::now();
    createAtlas(atlas, 4096, 2048);
    setMipMapping(atlas, false); // no mip chain is rebuilt while pages arrive
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    while (atlas.pagesUploaded < pages) {
        const int32_t n = atlas.pagesUploaded;
        const Image &page = level.texturePages[n];
        // A page of 128 or more has no cell, and a page without its full 256 x 256 texels cannot
        // be copied: both are left out (GL would refuse the first anyway).
        if (n < kCells && page.pixels.count() >= kPageBytes)
            glTexSubImage2D(GL_TEXTURE_2D, 0, kPageSize * (n % 16), kPageSize * (n / 16), kPageSize,
                            kPageSize, GL_RGBA, GL_UNSIGNED_BYTE, page.pixels.data());
        if (glGetError() == GL_OUT_OF_MEMORY) {
            glBindTexture(GL_TEXTURE_2D, 0);
            atlas.pagesUploaded = pages;
            return true;
        }
        atlas.pagesUploaded = n + 1;
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed.count() > kUploadBudget) {
            glBindTexture(GL_TEXTURE_2D, 0);
            return false;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    setMipMapping(atlas, false);
    return true;
}

const char kMipMappingOn[] = "Mip Mapping on";
const char kMipMappingOff[] = "Mip Mapping off";

const char *setMipMapping(Atlas &atlas, bool on) {
    // Before the first upload there is no atlas: binding name 0 would write into the default
    // texture, which has no storage, and raise a GL error on the status line.
    if (atlas.texture != 0) {
        glBindTexture(GL_TEXTURE_2D, atlas.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, on ? GL_TRUE : GL_FALSE);
        // Replacing texels of level 0 makes the driver rebuild the chain while generation is on.
        writeWhiteBlock(static_cast<GLint>(atlas.width) - 2, static_cast<GLint>(atlas.height) - 2);
        writeWhiteBlock(0, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    atlas.mipMapping = on ? 1 : 0;
    return on ? kMipMappingOn : kMipMappingOff;
}

void deleteAtlas(Atlas &atlas) {
    if (atlas.texture == 0) return;
    GLuint name = atlas.texture;
    glDeleteTextures(1, &name);
    atlas.texture = 0;
}
