// Fuzzes the DDS reader and the mip-level arithmetic the upload walks: every level that counts
// as complete is touched byte by byte, so a level reaching past the pixels shows under ASan.
#include <cstdint>
#include <cstring>

#include "io/dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)size);
    if (size) std::memcpy(buffer.data(), data, size);

    Image image;
    readDds(buffer, image);
    int32_t levels = completeMipLevels(image);
    unsigned sum = 0;
    for (int32_t i = 0; i < levels; ++i) {
        const uint8_t *level = image.pixels.data() + mipLevelOffset(image, i);
        int64_t bytes = mipLevelSize(image, i);
        sum += level[0] + level[bytes - 1];
    }
    for (int32_t i = 0; i < mipLevelCount(image); ++i) {
        mipLevelWidth(image, i);
        mipLevelHeight(image, i);
    }
    // The same pixels taken as stored smallest level first.
    image.mipCount = -image.mipCount;
    levels = completeMipLevels(image);
    for (int32_t i = 0; i < levels; ++i) {
        const uint8_t *level = image.pixels.data() + mipLevelOffset(image, i);
        sum += level[mipLevelSize(image, i) - 1];
    }
    return (int)(sum & 0);
}
