// The DDS reader and its mip-level arithmetic: level sizes and offsets, the upload plan, files
// of other formats left alone, and truncated or lying files that must never reach past the bytes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gl.h"
#include "engine/image_upload.h"
#include "io/dds.h"
#include "readers_bytes.h"

namespace {

// Feeds DDS files built in memory to the reader, then checks the image it fills, the arithmetic
// that locates each mip level, and the upload plan made from that image. The sign of mipCount
// carries the storage order: negative means largest level first, as the reader sets it, and
// positive means smallest first. Level counts in a header are only claims, so the later tests cut
// files short or overstate them and expect just the levels whose bytes are all present. The limit
// passed to the plan is the largest 32-bit value, so size alone refuses no picture.
constexpr uint32_t kNoMaxSize = 0xFFFFFFFF;

// The default pixelFlags of 4 marks the code as a four-character format; other flags make the
// reader ignore it.
Bytes ddsHeader(uint32_t width, uint32_t height, uint32_t levels, uint32_t code, uint32_t pixelFlags = 4) {
    Bytes b;
    // The file stores height before width, the reverse of the parameters here.
    b.text("DDS ").u32(124).u32(0x000A1007).u32(height).u32(width).u32(0).u32(0).u32(levels);
    b.zeros(44);                                   // reserved
    b.u32(32).u32(pixelFlags).u32(code).zeros(20); // pixel format
    b.u32(0x401008).zeros(16);                     // caps
    // 32 bytes up to the level count, 44 reserved, 32 of pixel format and 20 of caps make 128, the
    // offset where pixel data starts.
    EXPECT_EQ(b.size(), 128u);
    return b;
}

// A file whose level i is filled with the byte i, so offsets can be checked by content.
Bytes ddsFile(uint32_t width, uint32_t height, uint32_t levels, uint32_t code,
              const std::vector<int64_t> &sizes) {
    // The level count goes into the header as given and is not taken from sizes, so a test can
    // make the two disagree.
    Bytes b = ddsHeader(width, height, levels, code);
    for (size_t i = 0; i < sizes.size(); ++i)
        b.data.insert(b.data.end(), (size_t)sizes[i], (uint8_t)i);
    return b;
}

Image imageOf(uint32_t format, uint32_t width, uint32_t height, int32_t mipCount, int32_t bytes) {
    Image image;
    image.format = format, image.width = width, image.height = height, image.mipCount = mipCount;
    // Only the size is set here; a test that looks at a pixel writes it first.
    image.pixels.setCount(bytes);
    return image;
}

struct LevelCase {
    const char *name;
    uint32_t format, width, height;
    std::vector<int64_t> sizes; // one per level, largest first
    std::vector<uint32_t> widths, heights;
};

TEST(DdsLevels, SizesOffsetsAndDimensionsOfEachLevel) {
    // A block covers 4 x 4 pixels and takes 8 bytes in DXT1, 16 in DXT3. So 64 x 64 in DXT1 is 16
    // x 16 x 8 = 2048 bytes, and levels of 4 x 4 and below still take one block of 8. A 6 x 6
    // picture needs 2 x 2 blocks, 64 bytes in DXT3.
    const LevelCase cases[] = {
        {"64x64 DXT1",
         kFourCcDxt1,
         64,
         64,
         {2048, 512, 128, 32, 8, 8, 8},
         {64, 32, 16, 8, 4, 2, 1},
         {64, 32, 16, 8, 4, 2, 1}},
        {"64x64 DXT3",
         kFourCcDxt3,
         64,
         64,
         {4096, 1024, 256, 64, 16, 16, 16},
         {64, 32, 16, 8, 4, 2, 1},
         {64, 32, 16, 8, 4, 2, 1}},
        // A wide picture: the short side stops at 1, never 0.
        {"16x4 DXT1", kFourCcDxt1, 16, 4, {32, 16, 8, 8, 8}, {16, 8, 4, 2, 1}, {4, 2, 1, 1, 1}},
        // A side that is not a multiple of 4 still ends in a whole block.
        {"6x6 DXT3", kFourCcDxt3, 6, 6, {64, 16, 16}, {6, 3, 1}, {6, 3, 1}},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t levels = (int32_t)c.sizes.size();
        int64_t total = 0;
        for (int64_t s : c.sizes)
            total += s;
        // The negated count selects largest first, so the offset of a level is the sum of the
        // sizes before it.
        Image image = imageOf(c.format, c.width, c.height, -levels, (int32_t)total);
        int64_t offset = 0;
        for (int32_t i = 0; i < levels; ++i) {
            EXPECT_EQ(mipLevelSize(image, i), c.sizes[i]) << "level " << i;
            EXPECT_EQ(mipLevelOffset(image, i), offset) << "level " << i;
            EXPECT_EQ(mipLevelWidth(image, i), c.widths[i]) << "level " << i;
            EXPECT_EQ(mipLevelHeight(image, i), c.heights[i]) << "level " << i;
            offset += c.sizes[i];
        }
        // The pixels hold exactly the sum of all sizes, so every level counts as complete.
        EXPECT_EQ(completeMipLevels(image), levels);
    }
}

TEST(DdsLevels, APositiveCountStoresTheSmallestLevelFirst) {
    // 2744 is the whole chain. The six smaller levels take 696 bytes, and level 0 fills the
    // remaining 2048 at the end.
    Image image = imageOf(kFourCcDxt1, 64, 64, 7, 2744);
    EXPECT_EQ(mipLevelOffset(image, 6), 0);
    EXPECT_EQ(mipLevelOffset(image, 5), 8);
    EXPECT_EQ(mipLevelOffset(image, 0), 8 + 8 + 8 + 32 + 128 + 512);
}

TEST(DdsRead, AFullDxt1AndDxt3FileAndWhatTheUploadMakesOfIt) {
    struct Case {
        uint32_t code;
        std::vector<int64_t> sizes;
    } cases[] = {{kFourCcDxt1, {2048, 512, 128, 32, 8, 8, 8}},
                 {kFourCcDxt3, {4096, 1024, 256, 64, 16, 16, 16}}};
    for (const Case &c : cases) {
        Bytes file = ddsFile(64, 64, 7, c.code, c.sizes);
        DynArray<uint8_t> buffer = file.buffer();
        Image image;
        readDds(buffer, image);
        EXPECT_EQ(image.format, c.code);
        EXPECT_EQ(image.width, 64u);
        EXPECT_EQ(image.height, 64u);
        EXPECT_EQ(image.mipCount, -7);
        EXPECT_EQ(image.pixels.count(), (int32_t)file.size() - 128);
        EXPECT_EQ(image.clamp, 0);
        // The first byte of each level holds its index, so an offset that lands in another level
        // reads the wrong number.
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(image.pixels[(int32_t)mipLevelOffset(image, i)], i)
                << "level " << i << " starts where it lies";

        ImageUploadPlan plan = planImageUpload(image, kNoMaxSize);
        EXPECT_EQ(plan.levels, 7);
        // The maximum level is the index of the last one, hence one less than the count.
        EXPECT_EQ(plan.maxLevel, 6);
        EXPECT_TRUE(plan.mipmapped);
        EXPECT_EQ(plan.internalFormat, c.code == kFourCcDxt1 ? (uint32_t)GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                                                             : (uint32_t)GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
    }
}

TEST(DdsRead, ASingleLevelSetsNoMaximumLevel) {
    // The count 0 that writers leave for a picture without a chain is one level too.
    for (uint32_t count : {1u, 0u}) {
        // 8 x 8 pixels are four DXT1 blocks, so 32 bytes make the one level complete.
        DynArray<uint8_t> buffer = ddsFile(8, 8, count, kFourCcDxt1, {32}).buffer();
        Image image;
        readDds(buffer, image);
        EXPECT_EQ(image.mipCount, -1);
        ImageUploadPlan plan = planImageUpload(image, kNoMaxSize);
        EXPECT_EQ(plan.levels, 1);
        // -1 means that there is no maximum level to set.
        EXPECT_EQ(plan.maxLevel, -1);
        EXPECT_FALSE(plan.mipmapped);
    }
}

TEST(DdsRead, OtherFilesLeaveTheImageUnchanged) {
    struct Case {
        const char *name;
        Bytes file;
    } cases[] = {
        {"DXT5", ddsFile(4, 4, 1, kFourCcDxt5, {16})},
        {"ATI2", ddsFile(4, 4, 1, 0x32495441, {16})},
        {"DXT1 code without the four-character flag",
         [] {
             // The 8 bytes added below are a full 4 x 4 level, so the missing flag is the only
             // reason to leave this file alone.
             Bytes b = ddsHeader(4, 4, 1, kFourCcDxt1, 0x40);
             return b.zeros(8);
         }()},
        {"uncompressed RGB", ddsHeader(4, 4, 1, 0, 0x40).zeros(48)},
        {"empty buffer (a missing file)", Bytes()},
        {"only 127 bytes of header",
         [] {
             Bytes b = ddsHeader(4, 4, 1, kFourCcDxt1);
             b.data.pop_back();
             return b;
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DynArray<uint8_t> buffer = c.file.buffer();
        // The old image differs from the files above in size, level count and pixel count, so a
        // field written before the file is turned down shows up in the checks below.
        Image image = imageOf(kFourCcDxt3, 32, 16, -2, 5);
        image.pixels[0] = 42;
        image.clamp = 1;
        readDds(buffer, image);
        EXPECT_EQ(image.format, kFourCcDxt3);
        EXPECT_EQ(image.width, 32u);
        EXPECT_EQ(image.height, 16u);
        EXPECT_EQ(image.mipCount, -2);
        EXPECT_EQ(image.pixels.count(), 5);
        EXPECT_EQ(image.pixels[0], 42);
        EXPECT_EQ(image.clamp, 1);
    }
}

TEST(DdsRead, EveryPrefixOfAFileUploadsOnlyItsCompleteLevels) {
    const std::vector<int64_t> sizes = {2048, 512, 128, 32, 8, 8, 8};
    Bytes file = ddsFile(64, 64, 7, kFourCcDxt1, sizes);
    // Runs from the empty file to the whole one, both included, so every cut inside the header and
    // on either side of a level border is tried.
    for (size_t length = 0; length <= file.size(); ++length) {
        DynArray<uint8_t> buffer = file.buffer(length);
        Image image;
        readDds(buffer, image);
        int32_t expected = 0;
        int64_t end = 128;
        for (int64_t s : sizes) {
            // A level counts only when its last byte is present: a prefix of 2175 bytes has none,
            // and 2176 = 128 + 2048 has the first.
            if (end + s > (int64_t)length) break;
            end += s, ++expected;
        }
        ASSERT_EQ(completeMipLevels(image), expected) << "prefix of " << length << " bytes";
        ImageUploadPlan plan = planImageUpload(image, kNoMaxSize);
        ASSERT_EQ(plan.levels, expected);
        // A maximum is set from two levels up: two give 1, while one or none gives -1.
        ASSERT_EQ(plan.maxLevel, expected >= 2 ? expected - 1 : -1);
    }
}

TEST(DdsRead, HeadersThatClaimMoreThanTheFileHolds) {
    // The 64 spare bytes in the first case would hold eight more blocks, so only the end of the
    // chain at 1 x 1 keeps the count at 7. In the last case 2^29 blocks of 8 bytes make 2^32,
    // which 32-bit arithmetic would turn into 0.
    struct Case {
        const char *name;
        uint32_t width, height, levels;
        int64_t pixelBytes;
        int32_t complete;
    } cases[] = {
        {"twenty levels of a 64 x 64 picture: the chain ends at 1 x 1", 64, 64, 20, 2744 + 64, 7},
        {"4 billion levels", 64, 64, 0xFFFFFFFF, 2744, 7},
        {"a 64 x 64 header over 100 bytes", 64, 64, 7, 100, 0},
        {"zero width", 0, 64, 1, 4096, 0},
        {"zero height", 64, 0, 1, 4096, 0},
        {"the largest size there is", 0xFFFFFFFF, 0xFFFFFFFF, 32, 4096, 0},
        {"a huge height with a small width", 4, 0x80000000, 32, 4096, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = ddsHeader(c.width, c.height, c.levels, kFourCcDxt1);
        file.zeros((size_t)c.pixelBytes);
        DynArray<uint8_t> buffer = file.buffer();
        Image image;
        readDds(buffer, image);
        EXPECT_EQ(completeMipLevels(image), c.complete);
        // Goes over the levels the image counts, complete or not: a size must not wrap below one
        // block, nor an offset below zero.
        for (int32_t i = 0; i < mipLevelCount(image); ++i) {
            EXPECT_GE(mipLevelSize(image, i), 8);
            EXPECT_GE(mipLevelOffset(image, i), 0);
        }
        EXPECT_EQ(planImageUpload(image, kNoMaxSize).levels, c.complete);
    }
    // A picture larger than the GL takes is not uploaded at all.
    DynArray<uint8_t> buffer = ddsFile(64, 64, 7, kFourCcDxt1, {2048, 512, 128, 32, 8, 8, 8}).buffer();
    Image image;
    readDds(buffer, image);
    // The levels from 32 x 32 down would fit this limit, but the plan does not start the chain at
    // a smaller level.
    EXPECT_EQ(planImageUpload(image, 32).levels, 0);
}

} // namespace
