// Whole chunks go through libdeflate, checked ones and the ones it rejects through zlib: both
// paths must give the same result for every kind of stream, and the same bytes when kept.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "level/loaders.h"

namespace {

std::vector<uint8_t> sample(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = (uint8_t)((i % 64 < 40) ? (x >> 24) & 7 : i); // compresses, but not to nothing
    }
    return data;
}

std::vector<uint8_t> pack(const std::vector<uint8_t> &data) {
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), data.size(), 9);
    out.resize(size);
    return out;
}

struct Stream {
    const char *name;
    std::vector<uint8_t> bytes;
    uint32_t declared;
    bool intact; // what is kept is the start of the real data
};

TEST(InflatePaths, KeptAndCheckedChunksAgree) {
    const std::vector<uint8_t> data = sample(300000);
    const std::vector<uint8_t> packed = pack(data);
    std::vector<uint8_t> trailing = packed, flipped = packed, dictionary = packed, truncated = packed;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    flipped[packed.size() / 2] ^= 0x55;
    dictionary[1] |= 0x20; // FDICT: a preset dictionary we never have
    dictionary[1] += (uint8_t)(31 - ((dictionary[0] << 8 | dictionary[1]) % 31)) % 31;
    truncated.resize(packed.size() / 3);
    const std::vector<uint8_t> zeros = pack(std::vector<uint8_t>(1 << 20));
    const Stream streams[] = {
        {"exact", packed, 300000, true},
        {"declares more", packed, 400000, true},
        {"declares less", packed, 1000, true},
        {"declares one byte less", packed, 299999, true},
        {"a lie no data can hold", packed, 0xFFFFFFF0u, true},
        {"trailing bytes", trailing, 300000, true},
        {"a flipped byte", flipped, 300000, false},
        {"preset dictionary", dictionary, 300000, false},
        {"truncated", truncated, 300000, true},
        {"zeros, highly compressed", zeros, 1 << 20, false},
    };
    for (const Stream &s : streams) {
        SCOPED_TRACE(s.name);
        DynArray<uint8_t> kept(0, 2048, 1), checked(0, 2048, 1);
        int keptResult = inflateChunk(s.bytes.data(), (uint32_t)s.bytes.size(), s.declared, kept, true);
        int checkedResult =
            inflateChunk(s.bytes.data(), (uint32_t)s.bytes.size(), s.declared, checked, false);
        EXPECT_EQ(keptResult, checkedResult);
        EXPECT_EQ(checked.count(), 0);
        EXPECT_LE((uint32_t)kept.count(), s.declared);
        if (s.intact) {
            ASSERT_LE((size_t)kept.count(), data.size());
            for (int32_t i = 0; i < kept.count(); ++i)
                if (kept[i] != data[i]) FAIL() << "byte " << i << " differs";
        }
    }
}

} // namespace
