// The texture atlas: where pages land, the white block, the empty level, and mip-mapping with
// its status messages.
#include "render_fixture.h"

#include <cstring>

namespace {
using namespace rendertest;
using levelgen::Format;

// Reads the whole atlas back from GL once, when built, so later changes to the texture don't show
// in it.
struct AtlasTexels {
    std::vector<uint8_t> texels;
    // glGetTexImage writes all of level 0 with no regard for the vector's size, so these numbers
    // must match the atlas: 4096 * 2048 texels of 4 bytes.
    explicit AtlasTexels(const Atlas &atlas) : texels(4096 * 2048 * 4) {
        glBindTexture(GL_TEXTURE_2D, atlas.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    Rgb at(int x, int y) const {
        const uint8_t *p = &texels[(static_cast<size_t>(y) * 4096 + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
};

TEST(RenderAtlas, PageSixteenLandsInTheSecondRowAndTheWhiteBlockStays) {
    for (Format format : {Format::PHD, Format::TR2, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d;
        // Sixteen pages of 256 texels fill the atlas's 4096 across, so the next page, index 16,
        // has to start the second row.
        for (int p = 0; p < 16; ++p)
            d.pages.push_back(flatPage(128, 128, 128));
        d.pages.push_back(flatPage(0, 0, 255));
        d.textureRects = {inner(16)};
        d.rooms.resize(1);
        LevelPtr level = loadLevel(d, format);
        EXPECT_EQ(level.renderer().atlas.pagesUploaded, 17);
        EXPECT_EQ(level.renderer().atlas.mipMapping, 0);
        AtlasTexels atlas(level.renderer().atlas);
        const Rgb blue{0, 0, 255}, grey{128, 128, 128}, white{255, 255, 255};
        // Page 16 covers x 0 to 255 and y 256 to 511; these are its two opposite corners.
        EXPECT_TRUE(near(atlas.at(0, 256), blue)) << atlas.at(0, 256);
        EXPECT_TRUE(near(atlas.at(255, 511), blue)) << atlas.at(255, 511);
        // The slot to the right of page 16 got no page and stays black.
        EXPECT_TRUE(near(atlas.at(256, 256), Rgb{0, 0, 0})) << atlas.at(256, 256);
        // Page 15 starts at x = 15 * 256 = 3840, and y = 255 is its last row, just above the
        // second row of pages.
        EXPECT_TRUE(near(atlas.at(3840, 255), grey)) << atlas.at(3840, 255);
        EXPECT_TRUE(near(atlas.at(4094, 2046), white) && near(atlas.at(4095, 2047), white));
        for (const TextureCorner &c : level->textureRects[0].corners) {
            // The second row runs from 256 / 2048 = 1/8 to 512 / 2048 = 2/8 in v.
            EXPECT_GE(c.v, 1.0f / 8);
            EXPECT_LE(c.v, 2.0f / 8);
        }
    }
}

TEST(RenderAtlas, LevelWithoutPagesCreatesTheAtlasAndIsDoneAtOnce) {
    // Makes the GL context current before the first GL call, since loadLevel, which otherwise sees
    // to it, isn't used here.
    sharedEngine();
    Level level;
    LevelRenderer renderer;
    const Atlas &atlas = renderer.atlas;
    EXPECT_TRUE(uploadTexturePages(renderer, level));
    EXPECT_NE(atlas.texture, 0u);
    EXPECT_EQ(atlas.pagesUploaded, 0);
    EXPECT_EQ(atlas.width, 4096.0f);
    EXPECT_EQ(atlas.height, 2048.0f);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 4096);
    // A bare LevelRenderer has no LevelPtr to release it, so the test does; `atlas` refers into it
    // and shows the cleared name.
    releaseLevelRenderer(renderer);
    EXPECT_EQ(atlas.texture, 0u);
}

TEST(RenderAtlas, MipMappingSwitchesTheFilterAndSaysSo) {
    sharedEngine();
    Level level;
    LevelRenderer renderer;
    Atlas &atlas = renderer.atlas;
    uploadTexturePages(renderer, level);
    struct Case {
        bool on;
        GLint filter, generate;
        const char *message;
    };
    // On comes first, so that the second case has something to switch back.
    for (Case c : {Case{true, GL_NEAREST_MIPMAP_LINEAR, GL_TRUE, "Mip Mapping on"},
                   Case{false, GL_LINEAR, GL_FALSE, "Mip Mapping off"}}) {
        const char *message = setMipMapping(atlas, c.on);
        // Neither start value is an expected one, so a query that writes nothing fails the test.
        GLint filter = 0, generate = -1;
        glBindTexture(GL_TEXTURE_2D, atlas.texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(generate, c.generate);
        EXPECT_EQ(atlas.mipMapping, c.on ? 1 : 0);
        EXPECT_STREQ(message, c.message);
    }
    // A new level's upload leaves mip-mapping off again.
    setMipMapping(atlas, true);
    atlas.pagesUploaded = 0;
    // The texture from the first upload still exists, so this one runs over an atlas already made.
    EXPECT_TRUE(uploadTexturePages(renderer, level));
    EXPECT_EQ(atlas.mipMapping, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    releaseLevelRenderer(renderer);
}

} // namespace
