// The HUD pictures on a real context: every picture of the archive the build made lands in its
// slot with its whole mip chain, decodes to the colours hudgen drew, and an archive with missing
// or broken members leaves those slots empty and draws nothing in their place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/input.h"
#include "app/shell_settings.h"
#include "hudgen/artwork.h"
#include "hudgen/zip.h"
#include "io/dds.h"
#include "render_fixture.h"

namespace {

using rendertest::sharedEngine;

// Looks the picture up by its archive name. An unknown name throws, which fails the test at once
// instead of comparing a slot with the wrong picture.
const hudgen::HudPicture &pictureOf(const char *member) {
    for (const hudgen::HudPicture &p : hudgen::hudPictures())
        if (std::string(p.member) == member) return p;
    throw std::runtime_error(member);
}

// Owns one slot table for the length of a test, so an ASSERT that returns early still destroys it,
// and the loaded flags of one test are not seen by the next.
struct SlotTable {
    TextureSlotTable *table = createTextureSlotTable(sharedEngine());
    ~SlotTable() { destroyTextureSlotTable(table); }
};

// Length of a full mip chain. The larger side decides, since the smaller one stays at 1 once it
// gets there: 128 x 128 gives 128, 64, 32, 16, 8, 4, 2, 1, so 8 levels, and 256 x 64 gives 9.
int levelsOf(const hudgen::Picture &p) {
    int levels = 1;
    for (int side = std::max(p.width, p.height); side > 1; side /= 2)
        ++levels;
    return levels;
}

TEST(HudPictures, EachPictureOfTheArchiveUploadsIntoItsSlot) {
    ASSERT_FALSE(findHudArchive().empty()) << "the build writes Vantolex.zip beside the test program";
    SlotTable slots;
    EXPECT_EQ(loadHudImages(*slots.table), 8);
    for (const HudImage &entry : kHudImages) {
        SCOPED_TRACE(entry.member);
        const hudgen::HudPicture &made = pictureOf(entry.member);
        hudgen::Picture picture = made.draw();
        // ASSERT rather than EXPECT, because the queries below describe whatever texture is bound
        // and mean nothing for an empty slot.
        ASSERT_EQ(slots.table->loaded[entry.slot], 1);
        bindTextureSlot(slots.table, 0, entry.slot);
        GLint width = 0, height = 0, format = 0, compressed = 0, maxLevel = 0, wrapS = 0, wrapT = 0, last = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        int levels = levelsOf(picture);
        // A level that was never uploaded reports width 0, so reading 1 here proves that the
        // smallest level really arrived.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels - 1, GL_TEXTURE_WIDTH, &last);
        EXPECT_EQ(width, picture.width);
        EXPECT_EQ(height, picture.height);
        EXPECT_TRUE(compressed);
        EXPECT_EQ(format, made.format == hudgen::Dxt::dxt1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                                                           : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
        // GL starts this parameter at 1000, so equality also shows that the loader set it.
        EXPECT_EQ(maxLevel, levels - 1) << "the whole chain down to 1 x 1";
        EXPECT_EQ(last, 1);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
    }
    // GL keeps an error flag until it is read, so one check after the loop covers all the
    // pictures.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(HudPictures, DecodedTexelsHaveTheColoursHudgenDrew) {
    SlotTable slots;
    ASSERT_EQ(loadHudImages(*slots.table), 8);
    hudgen::Box button = hudgen::leftButtonBox();
    struct Case {
        const char *member;
        uint32_t slot;
        int x, y;
        hudgen::Rgba expected;
    } cases[] = {
        {"FloppyDisk1.dds", 2, 64, 64, hudgen::kFloppyBody},
        {"MouseKeyboard2.dds", 5, int(button.x0 + button.x1) / 2, int(button.y0 + button.y1) / 2,
         hudgen::kLeftButtonLit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        hudgen::Picture picture = pictureOf(c.member).draw();
        // The source picture is checked first, so that moved artwork fails here and is not
        // mistaken for a fault in encoding or upload.
        EXPECT_EQ(picture.at(c.x, c.y), c.expected) << "the texel lies inside the flat part hudgen drew";
        bindTextureSlot(slots.table, 0, c.slot);
        // GL decompresses level 0 into this buffer, which is sized from the drawn picture and so
        // relies on the texture having the same dimensions. Four-byte texels leave no row padding
        // at the default pack alignment.
        std::vector<uint8_t> texels(size_t(picture.width) * size_t(picture.height) * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        const uint8_t *t = &texels[(size_t(c.y) * size_t(picture.width) + size_t(c.x)) * 4];
        // 5:6:5 end points: a flat colour comes back within a few steps.
        EXPECT_NEAR(t[0], c.expected.r, 6);
        EXPECT_NEAR(t[1], c.expected.g, 6);
        EXPECT_NEAR(t[2], c.expected.b, 6);
        // DXT3 keeps alpha in four bits, 16 values that lie 255 / 15 = 17 apart, so the tolerance
        // is one step.
        EXPECT_NEAR(t[3], c.expected.a, 17);
    }
}

// An archive in the working directory (which is searched first) with one good picture, one cut
// inside its first level, one cut after two levels, one of another format; the rest missing.
TEST(HudPictures, MissingAndBrokenMembersLeaveTheirSlotsEmptyAndDrawNothing) {
    std::vector<uint8_t> floppy = hudgen::encodeDds(pictureOf("FloppyDisk1.dds").draw(), hudgen::Dxt::dxt3);
    std::vector<uint8_t> spiral = hudgen::encodeDds(pictureOf("spiral2.dds").draw(), hudgen::Dxt::dxt3);
    // 128 bytes of DDS header and then 1000 of the 16384 bytes that level 0 needs: DXT3 takes 16
    // bytes for a 4 x 4 block, one byte per texel.
    std::vector<uint8_t> cutInFirst(spiral.begin(), spiral.begin() + 128 + 1000);
    // Header, 16384 bytes for 128 x 128, 4096 for 64 x 64, then 5 stray bytes of the third level,
    // 20613 in all. The stray bytes must not count as a level.
    std::vector<uint8_t> twoLevels(spiral.begin(), spiral.begin() + 128 + 128 * 128 + 64 * 64 + 5);
    std::vector<uint8_t> otherFormat = floppy;
    // Byte 84 of a DDS file holds the four-character format code. DXT5 data is as long as DXT3
    // data, so only the code can make the loader refuse this member.
    std::memcpy(&otherFormat[84], "DXT5", 4);
    std::string folder = rendertest::tempPath("hud-broken");
    // The result is ignored because the folder may be there from an earlier run; a folder that
    // can't be written to fails in writeBytes below.
    mkdir(folder.c_str(), 0755);
    std::string error;
    ASSERT_TRUE(hudgen::writeBytes(folder + "/Vantolex.zip",
                                   hudgen::zipArchive({{"FloppyDisk1.dds", floppy, true},
                                                       {"spiral2.dds", cutInFirst, false},
                                                       {"MouseKeyboard1.dds", otherFormat, true},
                                                       {"MouseKeyboard2.dds", twoLevels, false}}),
                                   error))
        << error;
    char previous[PATH_MAX];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir(folder.c_str()), 0);
    SlotTable slots;
    int uploaded = loadHudImages(*slots.table);
    // Restored before the results are checked, so a failed expectation can't leave later tests
    // reading the broken archive.
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(uploaded, 2);
    // Slot 2 has the intact floppy disk and slot 5 the picture with two whole levels; a shortened
    // chain still counts as loaded.
    for (uint32_t slot = 2; slot <= 9; ++slot)
        EXPECT_EQ(slots.table->loaded[slot], slot == 2 || slot == 5 ? 1 : 0) << "slot " << slot;
    bindTextureSlot(slots.table, 0, 5);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // The parameter is the index of the last level, so two levels give 1. Left at its default, the
    // texture would be incomplete under a mipmap filter.
    EXPECT_EQ(maxLevel, 1) << "only the two complete levels";

    // The emblem has the floppy disk and no spiral; the panel, without its base picture, leaves
    // the corner black (no white square) while only the pointer, moved away, is drawn.
    LoadingScreen screen;
    buildLoadingScreen(screen, sharedEngine(), *slots.table);
    EXPECT_EQ(screen.commands.size(), 2u + 7u);
    buildLoadingScreen(screen, sharedEngine(), *slots.table);
    EXPECT_EQ(screen.commands.size(), 2u + 7u) << "a second load starts the emblem afresh";

    Engine &engine = sharedEngine();
    glViewport(0, 0, rendertest::kSize, rendertest::kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    shell.helpFade = 0;
    shell.leftButtonHeld = 0, shell.rightButtonHeld = 10, shell.keyShow = 3;
    // The mouse position counts y from the top, while glReadPixels delivers the bottom row first.
    // At 0.05, 0.05 the pointer is in the upper left corner, inside the last quarter of the rows
    // read and well away from the lower right area checked for the panel.
    shell.mouseX = 0.05f, shell.mouseY = 0.05f;
    drawHelpPanel(engine, *slots.table);
    EXPECT_EQ(shell.keyShow, 2) << "the key counter counts the frames the panel shows, picture or not";
    std::vector<uint8_t> pixels(size_t(rendertest::kSize) * rendertest::kSize * 4);
    glReadPixels(0, 0, rendertest::kSize, rendertest::kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    for (int y = 0; y < rendertest::kSize / 4; ++y)
        for (int x = rendertest::kSize / 2; x < rendertest::kSize; ++x)
            lit += pixels[(size_t(y) * rendertest::kSize + size_t(x)) * 4] > 8;
    EXPECT_EQ(lit, 0) << "nothing drawn where the panel would be";
    int pointer = 0;
    for (int y = rendertest::kSize * 3 / 4; y < rendertest::kSize; ++y)
        for (int x = 0; x < rendertest::kSize / 4; ++x)
            pointer += pixels[(size_t(y) * rendertest::kSize + size_t(x)) * 4] > 200;
    EXPECT_GT(pointer, 0) << "the pointer triangle still shows";
    // The shell state is shared with other tests, so the held button and the key counter are
    // cleared again.
    shell.rightButtonHeld = 0, shell.keyShow = 0;
}

} // namespace
