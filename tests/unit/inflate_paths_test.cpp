// Whole chunks go through libdeflate, checked ones and the ones it rejects through zlib: both
// paths must give the same result for every kind of stream, and the same bytes when kept. The
// chunks a second thread inflates must come out as when they are read one after another.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "io/memory_budget.h"
#include "level/chunk_inflate.h"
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

struct ZlibCase {
    const char *name;
    std::vector<uint8_t> bytes;
    uint32_t declared;
    bool intact; // what is kept is the start of the real data
};

const std::vector<uint8_t> &sampleData() {
    static const std::vector<uint8_t> data = sample(300000);
    return data;
}

std::vector<ZlibCase> zlibCases() {
    const std::vector<uint8_t> &data = sampleData();
    const std::vector<uint8_t> packed = pack(data);
    std::vector<uint8_t> trailing = packed, flipped = packed, dictionary = packed, truncated = packed;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    flipped[packed.size() / 2] ^= 0x55;
    dictionary[1] |= 0x20; // FDICT: a preset dictionary we never have
    dictionary[1] += (uint8_t)(31 - ((dictionary[0] << 8 | dictionary[1]) % 31)) % 31;
    truncated.resize(packed.size() / 3);
    const std::vector<uint8_t> zeros = pack(std::vector<uint8_t>(1 << 20));
    return {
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
}

TEST(InflatePaths, KeptAndCheckedChunksAgree) {
    const std::vector<uint8_t> &data = sampleData();
    for (const ZlibCase &s : zlibCases()) {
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

// A file of four chunks: a small honest chunk A, then the case's stream as chunks B, C and D.
std::vector<uint8_t> fourChunks(const ZlibCase &c) {
    std::vector<uint8_t> file;
    auto chunk = [&](const std::vector<uint8_t> &bytes, uint32_t declared) {
        uint32_t sizes[2] = {declared, (uint32_t)bytes.size()};
        const uint8_t *head = reinterpret_cast<const uint8_t *>(sizes);
        file.insert(file.end(), head, head + 8);
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    chunk(pack(sample(5000)), 5000);
    for (int i = 0; i < 3; ++i)
        chunk(c.bytes, c.declared);
    return file;
}

// What a load sees of the four chunks: each result, the kept bytes, where the stream ends and
// what the budget is left with.
struct ChunksRead {
    ChunkResult results[4];
    std::vector<uint8_t> chunkD;
    int32_t position = 0;
    int64_t budgetLeft = 0;
    bool exceeded = false;
    int taken = 0; // chunks the second thread took
};

ChunksRead readFourChunks(std::vector<uint8_t> &file, int64_t budgetBytes, bool twoThreads) {
    DynArray<uint8_t> bytes(0, 2048, 1);
    bytes.setCount((int32_t)file.size());
    std::memcpy(bytes.data(), file.data(), file.size());
    ChunksRead read;
    {
        MemoryBudgetScope budget(budgetBytes);
        Stream s(bytes);
        ChunkInflation after(twoThreads);
        using Use = ChunkInflation::Use;
        const Use uses[] = {Use::Check, Use::Check, Use::Keep};
        read.taken = after.start(s, uses, 3, pageWorkBudget(5000));
        DynArray<uint8_t> a(0, 2048, 1), d(0, 2048, 1);
        read.results[0] = readChunk(s, a, true, 5000);
        read.results[1] = after.next(s, a, false);
        read.results[2] = after.next(s, a, false);
        releaseTable(a);
        read.results[3] = after.next(s, d, true);
        read.chunkD.assign(d.data(), d.data() + d.count());
        read.position = s.position;
        releaseTable(d);
        read.budgetLeft = budget.left;
        read.exceeded = budget.exceeded;
    }
    return read;
}

// Each stream of the table as chunks B, C (checked) and D (kept), under a roomy budget and under
// ones too small for some of what they declare.
TEST(InflatePaths, TwoThreadsGiveWhatOneThreadGives) {
    for (const ZlibCase &c : zlibCases()) {
        std::vector<uint8_t> file = fourChunks(c);
        for (int64_t budget : {int64_t(64) << 20, int64_t(1) << 20, int64_t(300) << 10}) {
            SCOPED_TRACE(std::string(c.name) + ", budget " + std::to_string(budget));
            ChunksRead one = readFourChunks(file, budget, false), two = readFourChunks(file, budget, true);
            EXPECT_EQ(one.taken, 0);
            if (budget == int64_t(64) << 20 && c.declared < (1u << 24)) {
                EXPECT_EQ(two.taken, 3);
            }
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE("chunk " + std::to_string(i));
                EXPECT_EQ(one.results[i].declaredSize, two.results[i].declaredSize);
                EXPECT_EQ(one.results[i].compressedSize, two.results[i].compressedSize);
                EXPECT_EQ(one.results[i].inflated, two.results[i].inflated);
                EXPECT_EQ(one.results[i].result, two.results[i].result);
                EXPECT_EQ(one.results[i].tooBig, two.results[i].tooBig);
            }
            EXPECT_TRUE(one.chunkD == two.chunkD);
            EXPECT_EQ(one.position, two.position);
            EXPECT_EQ(one.budgetLeft, two.budgetLeft);
            EXPECT_EQ(one.exceeded, two.exceeded);
        }
    }
}

// A chunk cut by the end of the file, and the chunks after it, are left to their turn.
TEST(InflatePaths, SecondThreadTakesOnlyWholeChunks) {
    std::vector<uint8_t> file = fourChunks(zlibCases()[0]);
    const size_t chunkSize = file.size() / 3; // B, C and D are alike; A is small
    for (size_t cut : {file.size() - 1, file.size() - chunkSize, file.size() - 2 * chunkSize + 4}) {
        std::vector<uint8_t> part(file.begin(), file.begin() + (long)cut);
        ChunksRead one = readFourChunks(part, int64_t(64) << 20, false),
                   two = readFourChunks(part, int64_t(64) << 20, true);
        EXPECT_EQ(two.taken, cut == file.size() - 1 ? 2 : cut == file.size() - chunkSize ? 1 : 0) << cut;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(one.results[i].result, two.results[i].result) << cut << " chunk " << i;
        EXPECT_TRUE(one.chunkD == two.chunkD);
        EXPECT_EQ(one.budgetLeft, two.budgetLeft);
    }
}

} // namespace
