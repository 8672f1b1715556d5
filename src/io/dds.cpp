// The DDS reader and the mip-level arithmetic of block-compressed pictures.
#include "io/dds.h"

#include <cstdint>
#include <cstring>

#include "io/stream.h"

namespace {
// A 32-bit size halves to 1 x 1 in at most 32 steps: no picture has more levels than that.
constexpr int32_t kMaxLevels = 32;

uint32_t u32At(const uint8_t *header, int offset) {
    uint32_t v;
    std::memcpy(&v, header + offset, 4);
    return v;
}

int64_t blockBytes(uint32_t format) { return format == kFourCcDxt1 ? 8 : 16; }

int64_t saturatingAdd(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

int32_t chainLength(uint32_t width, uint32_t height) {
    uint32_t largest = width > height ? width : height;
    int32_t levels = 1;
    while (largest > 1)
        largest >>= 1, ++levels;
    return levels;
}
} // namespace

void readDds(DynArray<uint8_t> &buffer, Image &image) {
    Stream stream(buffer);
    uint8_t header[kDdsHeaderSize] = {};
    // A file that cannot hold its own header has no picture in it.
    if (stream.read(header, kDdsHeaderSize) < kDdsHeaderSize) return;
    uint32_t flags = u32At(header, 80), code = u32At(header, 84);
    if (!(flags & kDdsFourCcFlag) || (code != kFourCcDxt1 && code != kFourCcDxt3)) return;
    uint32_t levels = u32At(header, 28);
    // Writers leave the count at 0 for a picture without a chain: that is one level.
    if (levels == 0) levels = 1;
    if (levels > kMaxLevels) levels = kMaxLevels;
    image.format = code;
    image.height = u32At(header, 12);
    image.width = u32At(header, 16);
    image.mipCount = -static_cast<int32_t>(levels);
    int32_t rest = stream.remaining();
    image.pixels.setCount(rest);
    if (rest > 0) stream.read(image.pixels.data(), rest);
}

int32_t mipLevelCount(const Image &image) {
    int64_t count = image.mipCount < 0 ? -static_cast<int64_t>(image.mipCount) : image.mipCount;
    return count > kMaxLevels ? kMaxLevels : static_cast<int32_t>(count);
}

uint32_t mipLevelWidth(const Image &image, int32_t level) {
    uint32_t w = level >= 0 && level < 32 ? image.width >> level : 0;
    return w ? w : 1;
}

uint32_t mipLevelHeight(const Image &image, int32_t level) {
    uint32_t h = level >= 0 && level < 32 ? image.height >> level : 0;
    return h ? h : 1;
}

int64_t mipLevelSize(const Image &image, int32_t level) {
    // Whole blocks: a side that is not a multiple of 4 still ends in a full block.
    uint64_t across = (static_cast<uint64_t>(mipLevelWidth(image, level)) + 3) / 4;
    uint64_t down = (static_cast<uint64_t>(mipLevelHeight(image, level)) + 3) / 4;
    uint64_t bytes = across * down * static_cast<uint64_t>(blockBytes(image.format));
    return bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

int64_t mipLevelOffset(const Image &image, int32_t level) {
    int64_t offset = 0;
    if (image.mipCount <= 0) {
        for (int32_t i = 0; i < level; ++i)
            offset = saturatingAdd(offset, mipLevelSize(image, i));
    } else {
        for (int32_t i = mipLevelCount(image) - 1; i > level; --i)
            offset = saturatingAdd(offset, mipLevelSize(image, i));
    }
    return offset;
}

int32_t completeMipLevels(const Image &image) {
    if (image.width == 0 || image.height == 0) return 0;
    if (image.format != kFourCcDxt1 && image.format != kFourCcDxt3) return 0;
    int32_t claimed = mipLevelCount(image);
    if (claimed == 0) claimed = 1;
    int32_t chain = chainLength(image.width, image.height);
    int32_t levels = claimed < chain ? claimed : chain;
    int64_t have = image.pixels.count();
    for (int32_t i = 0; i < levels; ++i) {
        int64_t size = mipLevelSize(image, i);
        int64_t offset = mipLevelOffset(image, i);
        if (offset > have || size > have - offset) return i;
    }
    return levels;
}
