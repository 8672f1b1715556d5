// Level paths as a user gives them: archive members in their several spellings, and paths that
// cannot be read (missing archive or member, a folder, a FIFO, a zero-byte member, a cut
// archive) refused with a message and without waiting on anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "io/files.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t> &in) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 16);
    zs.next_in = const_cast<Bytef *>(in.data());
    zs.avail_in = (uInt)in.size();
    zs.next_out = out.data();
    zs.avail_out = (uInt)out.size();
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

void put16(std::vector<uint8_t> &b, uint32_t v) { b.push_back((uint8_t)v), b.push_back((uint8_t)(v >> 8)); }
void put32(std::vector<uint8_t> &b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

// A zip of local headers only (the scan never reads the central directory).
std::vector<uint8_t> zipOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &members,
                           bool deflated) {
    std::vector<uint8_t> b;
    for (const auto &[name, data] : members) {
        std::vector<uint8_t> payload = deflated && !data.empty() ? rawDeflate(data) : data;
        put32(b, 0x04034b50), put16(b, 20), put16(b, 0), put16(b, deflated && !data.empty() ? 8 : 0);
        put16(b, 0), put16(b, 0), put32(b, 0);
        put32(b, (uint32_t)payload.size()), put32(b, (uint32_t)data.size());
        put16(b, (uint16_t)name.size()), put16(b, 0);
        b.insert(b.end(), name.begin(), name.end());
        b.insert(b.end(), payload.begin(), payload.end());
    }
    put32(b, 0x02014b50);
    return b;
}

TEST(MemberPaths, LoadOrSayWhyNot) {
    std::vector<uint8_t> tr4 = levelgen::writeLevel(levelgen::tinyLevel(), Format::TR4);
    std::vector<uint8_t> phd = levelgen::writeLevel(levelgen::tinyLevel(), Format::PHD);
    auto members = std::vector<std::pair<std::string, std::vector<uint8_t>>>{
        {"levels/Cave.tr4", tr4}, {"first.phd", phd}, {"empty.tr4", {}}};
    std::string stored = writeTemp("stored levels.zip", zipOf(members, false));
    std::string packed = writeTemp("packed.zip", zipOf(members, true));
    std::vector<uint8_t> whole = zipOf(members, true);
    std::string cut = writeTemp("cut.zip", std::vector<uint8_t>(whole.begin(), whole.begin() + 20));
    // Cut inside the first member's data: its header is whole, its bytes are not.
    std::string cutData = writeTemp("cut data.zip", std::vector<uint8_t>(whole.begin(), whole.begin() + 200));
    mkdir((tempDir() + "/odd \xff\xfe name").c_str(), 0755);
    std::string odd = writeTemp("odd \xff\xfe name/lev\xe9l.tr4", tr4);
    std::string fifo = tempDir() + "/pipe.tr4";
    mkfifo(fifo.c_str(), 0644);

    struct Case {
        std::string path;
        int generation;     // 0: refused
        const char *starts; // the refusal's first words
    } cases[] = {
        {stored + "|levels/Cave.tr4", 4, nullptr},
        {stored + "|LEVELS\\CAVE.TR4", 4, nullptr}, // any case, either separator
        {"|" + stored + "||first.phd", 1, nullptr}, // runs of separators count as one
        {packed + "|levels/cave.tr4", 4, nullptr},
        {packed + "|first.phd", 1, nullptr},
        {odd, 4, nullptr},
        {stored + "|missing.tr4", 0, "Cannot open "},
        {tempDir() + "/missing.zip|first.phd", 0, "Cannot open "},
        {cut + "|first.phd", 0, "Cannot open "},
        {cutData + "|levels/Cave.tr4", 0, "Cannot open "},
        {fifo, 0, "Cannot open "},
        {tempDir(), 0, "Cannot open "},
        {stored + "|empty.tr4", 0, kUnknownFileType},
        {stored, 0, kUnknownFileType}, // a zip named alone is a plain file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto level = newLevel();
        LoadOutcome outcome = runFormatCheck(*level, ByteString(c.path.c_str()));
        EXPECT_EQ(outcome.loaded, c.generation != 0) << (outcome.message ? outcome.message : "");
        if (c.generation) {
            EXPECT_EQ(level->generation, c.generation);
        } else {
            ASSERT_TRUE(outcome.message);
            EXPECT_EQ(std::string(outcome.message).rfind(c.starts, 0), 0u) << outcome.message;
        }
    }
    EXPECT_NE(whyUnreadable(ByteString(fifo.c_str())).find("not a regular file"), std::string::npos);
    EXPECT_EQ(cannotOpenMessage("/x/y.tr4", "No such file or directory"),
              "Cannot open /x/y.tr4: No such file or directory");
}

} // namespace
