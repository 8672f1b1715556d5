// Stream reads, skips and seeks over memory and files, and the path field functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "io/files.h"
#include "io/stream.h"

namespace {

// Appends one byte at a time to an array with growth step 64, so count() equals the length of the
// list while the capacity may be larger.
DynArray<uint8_t> bufferOf(std::initializer_list<uint8_t> bytes) {
    DynArray<uint8_t> b(0, 64, 1);
    for (uint8_t v : bytes)
        b.append(v);
    return b;
}

// Each row gets a fresh Stream over the same ten bytes, because a read moves the position and may
// set truncated.
TEST(Stream, ShortReadsKeepTheRestOfTheDestination) {
    struct Row {
        // The row asks for n bytes at start and expects copied as the return value, with the
        // stream left at endPosition.
        int32_t start, n;
        int32_t copied, endPosition;
    } rows[] = {
        {6, 8, 4, 10},                   // 8 bytes at 4 before the end: 4 copied, position at the end
        {0, 10, 10, 10}, {10, 4, 0, 10}, // at the end: nothing
        {3, 0, 0, 3},    {2, -5, 0, 2},  // negative sizes read nothing
    };
    // Each value equals its index, so byte i of a read from start must be start + i: row {6, 8}
    // gives 6, 7, 8, 9.
    DynArray<uint8_t> data = bufferOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << "+" << r.n);
        Stream s(data);
        s.seek(r.start);
        uint8_t out[16];
        // 0xAA does not occur in the data, so a byte the read left alone can be told from a copied
        // one.
        std::memset(out, 0xAA, sizeof out);
        EXPECT_EQ(s.read(out, r.n), r.copied);
        EXPECT_EQ(s.skip(0), r.endPosition);
        for (int i = 0; i < r.copied; ++i)
            EXPECT_EQ(out[i], r.start + i);
        // A short read does not fill up with zeros: for {6, 8}, out[4] to out[15] must still hold
        // 0xAA.
        for (int i = r.copied; i < 16; ++i)
            EXPECT_EQ(out[i], 0xAA);
        // Asking for -5 bytes copies 0, and 0 < -5 is false, so zero and negative requests do not
        // count as truncation.
        EXPECT_EQ(s.truncated, r.copied < r.n);
    }
}

TEST(Stream, SkipAndSeekStayInsideTheData) {
    DynArray<uint8_t> data = bufferOf({1, 2, 3, 4, 5, 6});
    Stream s(data);
    EXPECT_EQ(s.size, 6);
    EXPECT_EQ(s.skip(2), 2);
    EXPECT_EQ(s.skip(0), 2);                 // the tell
    // Cut to 32 bits, this count would be -16 and move the position backwards, so it has to be
    // limited while still 64 bits wide.
    EXPECT_EQ(s.skip(0x7FFFFFFFLL * 16), 6); // a huge count from a file cannot wrap
    EXPECT_EQ(s.seek(-3), 0);
    EXPECT_EQ(s.seek(4), 4);
    // Little-endian: bytes 5 and 6 at position 4 give 0x0605 and leave the position at the end,
    // which the next read relies on.
    EXPECT_EQ(s.readU16(), 0x0605);
    EXPECT_EQ(s.readU32(), 0u); // nothing left
    // A default-constructed stream has no source and behaves as an empty one: the read returns 0
    // and b keeps its 9.
    Stream none;
    EXPECT_EQ(none.skip(5), 0);
    uint8_t b = 9;
    EXPECT_EQ(none.read(&b, 1), 0);
    EXPECT_EQ(b, 9);
}

TEST(Stream, FileOpenReadAndFailures) {
    std::string path = testing::TempDir() + "vx_stream_test.bin";
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite("hello world", 1, 11, f);
    std::fclose(f);

    Stream s;
    EXPECT_FALSE(s.open((path + ".missing").c_str()));
    EXPECT_EQ(s.file, nullptr);
    EXPECT_FALSE(s.open(testing::TempDir().c_str())); // a directory is not a file
    ASSERT_TRUE(s.open(path.c_str()));
    EXPECT_EQ(s.size, 11);
    EXPECT_EQ(s.position, 0);
    EXPECT_STREQ(s.name.terminated(), path.c_str());
    char out[8] = {};
    EXPECT_EQ(s.skip(6), 6);
    // Only 11 - 6 = 5 bytes are left of the 8 asked for. The read adds no terminator, so the
    // strings are built with a length.
    EXPECT_EQ(s.read(out, 8), 5);
    EXPECT_EQ(std::string(out, 5), "world");
    EXPECT_EQ(s.seek(1), 1);
    EXPECT_EQ(s.read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "ello");
    s.close();
    EXPECT_EQ(s.file, nullptr);

    DynArray<uint8_t> whole(0, 64, 1);
    loadFile(path.c_str(), whole);
    ASSERT_EQ(whole.count(), 11);
    EXPECT_EQ(whole[10], 'd');
    // One element tells a kept destination (count 1) from an emptied one (count 0).
    DynArray<uint8_t> untouched = bufferOf({7});
    loadFile((path + ".missing").c_str(), untouched);
    EXPECT_EQ(untouched.count(), 1);
    std::remove(path.c_str());
}

// A separator between quotes does not split, and a quote left open takes the rest of the text into
// its field.
TEST(Paths, FieldsWithQuotesAndRepeatedSeparators) {
    struct Row {
        const char *text;
        int32_t count;
        std::vector<std::string> fields;
    } rows[] = {
        {"Vantolex.zip|spiral2.dds", 2, {"Vantolex.zip", "spiral2.dds"}},
        {"|a||b|", 2, {"a", "b"}}, // leading and doubled separators count as one
        {"||", 0, {}},
        {"", 0, {}},
        {"plain.zip", 1, {"plain.zip"}},
        {"\"my|archive.zip\"|member", 2, {"\"my|archive.zip\"", "member"}}, // quotes stay
        {"a|\"b|c\"", 2, {"a", "\"b|c\""}},
        {"\"open|quote", 1, {"\"open|quote"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        ByteString text(r.text);
        EXPECT_EQ(fieldCount(text, '|'), r.count);
        for (size_t i = 0; i < r.fields.size(); ++i) {
            ByteString f = field(text, (int32_t)i, '|');
            EXPECT_EQ(std::string(f.view()), r.fields[i]);
        }
        EXPECT_EQ(field(text, r.count, '|').count(), 0); // past the last field: empty
    }
}

TEST(Paths, UpperCaseAndReplace) {
    ByteString s("Tomb Raider Levels\\lair.tr4 {z}");
    ByteString u = toUpper(s);
    EXPECT_EQ(std::string(u.view()), "TOMB RAIDER LEVELS\\LAIR.TR4 {Z}");
    // toUpper returns a new string. This check has to come before replaceChar, which changes s in
    // place.
    EXPECT_EQ(std::string(s.view()), "Tomb Raider Levels\\lair.tr4 {z}");
    replaceChar(s, '\\', '/');
    EXPECT_EQ(std::string(s.view()), "Tomb Raider Levels/lair.tr4 {z}");
}

} // namespace
