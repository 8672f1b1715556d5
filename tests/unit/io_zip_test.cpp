// loadFile on zip archives written at test time with zlib: stored and deflated members,
// mixed-case names, missing members and truncated or lying archives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/files.h"
#include "readers_bytes.h"

namespace {

std::vector<uint8_t> rawDeflate(const std::string &text) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&zs, text.size()) + 16);
    zs.next_in = (Bytef *)text.data();
    zs.avail_in = (uInt)text.size();
    zs.next_out = out.data();
    zs.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct Entry {
    std::string name, text;
    bool deflated;
    uint16_t flags = 0;
};

Bytes zipOf(const std::vector<Entry> &entries) {
    Bytes b;
    for (const Entry &e : entries) {
        std::vector<uint8_t> payload =
            e.deflated ? rawDeflate(e.text) : std::vector<uint8_t>(e.text.begin(), e.text.end());
        b.u32(0x04034b50).u16(20).u16(e.flags).u16(e.deflated ? 8 : 0).u16(0).u16(0);
        b.u32((uint32_t)crc32(0, (const Bytef *)e.text.data(), (uInt)e.text.size()));
        b.u32((uint32_t)payload.size()).u32((uint32_t)e.text.size());
        b.u16((uint16_t)e.name.size()).u16(3);
        b.text(e.name.c_str()).text("xyz");
        b.data.insert(b.data.end(), payload.begin(), payload.end());
        if (e.flags & 1) b.zeros(12);
    }
    b.u32(0x02014b50).zeros(42); // the central directory starts: the scan ends here
    return b;
}

std::string writeTemp(const Bytes &b, const char *name) {
    std::string path = testing::TempDir() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f);
    std::fwrite(b.data.data(), 1, b.data.size(), f);
    std::fclose(f);
    return path;
}

std::string load(const std::string &path) {
    DynArray<uint8_t> out(0, 64, 1);
    out.append('?'); // a lookup that fails leaves this
    loadFile(path.c_str(), out);
    return std::string((const char *)out.data(), (size_t)out.count());
}

const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 500; ++i)
        s += "help panel picture " + std::to_string(i % 7) + "\n";
    return s;
}();

TEST(Zip, FindsMembersWhateverTheirCase) {
    Bytes zip = zipOf({
        {"readme.txt", "first", false},
        {"SPIRAL2.DDS", "stored spiral", false},
        {"Pics/Help.dds", kLong, true},
        {"Skipped.bin", "with a trailing descriptor", false, 1},
        {"after.txt", "after the descriptor", true},
    });
    std::string archive = writeTemp(zip, "vx_zip_test.zip");
    struct Row {
        std::string member, expected;
    } rows[] = {
        {"spiral2.dds", "stored spiral"}, // stored member, exact bytes
        {"Spiral2.DDS", "stored spiral"},
        {"README.TXT", "first"},
        {"pics\\help.dds", kLong},             // '/' in the archive matches '\'
        {"pics/help.dds", kLong},              // and so does a request written with '/'
        {"after.txt", "after the descriptor"}, // found past an entry with flags bit 0
        {"missing.dds", "?"},
        {"", "?"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(load(archive + "|" + r.member), r.expected);
    }
    // Separators at the start and doubled are single; one field is a plain file.
    EXPECT_EQ(load("|" + archive + "||spiral2.dds"), "stored spiral");
    EXPECT_EQ(load(archive).size(), zip.size());
    EXPECT_EQ(load(archive + ".missing|spiral2.dds"), "?");
    std::remove(archive.c_str());
}

TEST(Zip, TruncatedAndLyingArchivesStayInBounds) {
    Bytes zip = zipOf({{"a.txt", "alpha", false}, {"big.txt", kLong, true}});
    size_t secondHeader = 30 + 5 + 3 + 5;
    size_t deflatedStart = secondHeader + 30 + 7 + 3;
    struct Row {
        const char *what;
        size_t length;
        const char *member;
        std::string expected; // "" = bytes that are a prefix of the member
    } rows[] = {
        {"inside the first header", 10, "a.txt", "?"},
        {"inside the first name", 33, "a.txt", "?"},
        {"inside the stored data", 30 + 8 + 2, "a.txt", "al"}, // short read: what is there
        {"inside the second header", secondHeader + 20, "big.txt", "?"},
        {"inside the deflated data", deflatedStart + 60, "big.txt", ""},
        {"whole archive", zip.size(), "big.txt", kLong},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Bytes cut;
        cut.data.assign(zip.data.begin(), zip.data.begin() + (long)r.length);
        std::string archive = writeTemp(cut, "vx_zip_cut.zip");
        std::string got = load(archive + "|" + r.member);
        if (r.expected.empty()) {
            // Out is sized to the member; the part inflated before the cut is the member's start.
            EXPECT_EQ(got.size(), kLong.size());
            size_t produced = got.find('\0');
            EXPECT_EQ(got.substr(0, produced), kLong.substr(0, produced));
        } else {
            EXPECT_EQ(got, r.expected);
        }
        std::remove(archive.c_str());
    }

    // A deflated member whose sizes claim 4 GiB: only what the input could give is allocated.
    Bytes liar = zipOf({{"big.txt", kLong, true}});
    uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(&liar.data[22], &huge, 4); // uncompressed size
    std::string archive = writeTemp(liar, "vx_zip_liar.zip");
    std::string got = load(archive + "|big.txt");
    EXPECT_EQ(got.substr(0, kLong.size()), kLong);
    EXPECT_LT(got.size(), 64u * 1024 * 1024);
    // A corrupt deflate stream leaves whatever was produced and nothing else happens.
    Bytes broken = zipOf({{"big.txt", kLong, true}});
    for (size_t i = 30 + 7 + 3 + 4; i < broken.size() - 50; ++i)
        broken.data[i] ^= 0x5A;
    std::string brokenPath = writeTemp(broken, "vx_zip_broken.zip");
    EXPECT_EQ(load(brokenPath + "|big.txt").size(), kLong.size());
    std::remove(archive.c_str());
    std::remove(brokenPath.c_str());
}

TEST(Zip, MemberFromAMemoryArchive) {
    Bytes zip = zipOf({{"one.bin", "1", false}, {"Two.Bin", kLong, true}});
    DynArray<uint8_t> data = zip.buffer();
    Stream s(data);
    DynArray<uint8_t> out(0, 64, 1);
    EXPECT_TRUE(readArchiveMember(s, ByteString("TWO.BIN"), out));
    EXPECT_EQ(std::string((const char *)out.data(), (size_t)out.count()), kLong);
    EXPECT_STREQ(s.zipHeader.name.terminated(), "TWO.BIN");
    Stream t(data);
    EXPECT_FALSE(readArchiveMember(t, ByteString("THREE.BIN"), out));
}

} // namespace
