// Zip archives with zlib: what any unzip lists and what the program's member reader scans.
#include "hudgen/zip.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hudgen {

namespace {

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t> &data) {
    z_stream zs{};
    // Negative window bits make zlib emit a bare deflate stream without its own header and
    // checksum, which is the form zip method 8 holds.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings of the initialised stream, so it comes after deflateInit2.
    // It leaves room for the whole result, which lets one Z_FINISH call do the work; the resize
    // below trims the excess.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())));
    zs.next_in = const_cast<Bytef *>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct Writer {
    std::vector<uint8_t> bytes;
    void u16(uint32_t v) { bytes.push_back(uint8_t(v)), bytes.push_back(uint8_t(v >> 8)); }
    // Low half first, and low byte first within u16, gives little-endian output on any host:
    // 0x04034b50 becomes 50 4b 03 04.
    void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void text(const std::string &s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

} // namespace

std::vector<uint8_t> zipArchive(const std::vector<ZipMember> &members) {
    // Both grow in the same loop, so directory entries follow member order; the directory is
    // appended once the last member is in place.
    Writer w, directory;
    const uint32_t kTime = 0,
                   kDate = (45 << 9) | (1 << 5) | 1; // 2025-01-01: the archive is the same every build
    for (const ZipMember &m : members) {
        std::vector<uint8_t> packed = m.deflated ? rawDeflate(m.data) : m.data;
        // Taken over the unpacked data even for deflated members, as readers check it after
        // inflating.
        uint32_t crc = uint32_t(crc32(0, m.data.data(), uInt(m.data.size())));
        // Must be read before the local header is written, because the directory entry points at
        // that header's first byte.
        uint32_t offset = uint32_t(w.bytes.size());
        uint16_t method = m.deflated ? 8 : 0;

        w.u32(0x04034b50), w.u16(20), w.u16(0), w.u16(method), w.u16(kTime), w.u16(kDate);
        // Packing beforehand means the checksum and both sizes are known here, so the flags stay 0
        // and no data descriptor follows the member.
        w.u32(crc), w.u32(uint32_t(packed.size())), w.u32(uint32_t(m.data.size()));
        w.u16(uint32_t(m.name.size())), w.u16(0), w.text(m.name);
        w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());

        directory.u32(0x02014b50), directory.u16(20), directory.u16(20), directory.u16(0),
            directory.u16(method);
        directory.u16(kTime), directory.u16(kDate), directory.u32(crc),
            directory.u32(uint32_t(packed.size()));
        directory.u32(uint32_t(m.data.size())), directory.u16(uint32_t(m.name.size()));
        directory.u16(0), directory.u16(0), directory.u16(0), directory.u16(0), directory.u32(0),
            directory.u32(offset);
        directory.text(m.name);
    }
    // Taken before the append, while the size still equals the directory's offset; the end record
    // needs it.
    uint32_t start = uint32_t(w.bytes.size());
    w.bytes.insert(w.bytes.end(), directory.bytes.begin(), directory.bytes.end());
    w.u32(0x06054b50), w.u16(0), w.u16(0), w.u16(uint32_t(members.size())), w.u16(uint32_t(members.size()));
    w.u32(uint32_t(directory.bytes.size())), w.u32(start), w.u16(0);
    return w.bytes;
}

bool writeBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail only when flushed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = path + ": could not write every byte";
    return ok;
}

} // namespace hudgen
