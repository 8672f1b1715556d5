// Path fields and loadFile over plain files and zip archive members. Archives are scanned
// header by header from the start; the central directory is never read.
#include "io/files.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/memory_budget.h"

int32_t fieldCount(const ByteString &text, char separator) {
    std::string_view s = text.view();
    size_t i = 0;
    int32_t count = 0;
    for (;;) {
        while (i < s.size() && s[i] == separator)
            ++i;
        if (i >= s.size()) break;
        if (s[i] == '"') {
            size_t close = s.find('"', i + 1);
            i = close == std::string_view::npos ? s.size() : close + 1;
        } else {
            while (i < s.size() && s[i] != separator)
                ++i;
        }
        ++count;
    }
    return count;
}

ByteString field(const ByteString &text, int32_t index, char separator) {
    std::string_view s = text.view();
    ByteString out;
    size_t i = 0;
    int32_t current = 0;
    for (;;) {
        while (i < s.size() && s[i] == separator)
            ++i;
        if (i >= s.size()) break;
        bool quoted = false;
        while (i < s.size() && (quoted || s[i] != separator)) {
            if (s[i] == '"') quoted = !quoted;
            if (current == index) out.append(s[i]);
            ++i;
        }
        if (current == index) return out;
        ++current;
    }
    return out;
}

ByteString toUpper(const ByteString &text) {
    ByteString out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return out;
}

void replaceChar(ByteString &text, char from, char to) {
    for (char &c : text)
        if (c == from) c = to;
}

ByteString archiveMemberKey(const ByteString &member) {
    ByteString key = toUpper(member);
    replaceChar(key, '/', '\\');
    return key;
}

bool readZipLocalHeader(Stream &stream) {
    if (!stream.file && !stream.memory) return false;
    ZipLocalHeader &h = stream.zipHeader;
    h.signature = stream.readU32();
    if (h.signature != kZipLocalSignature) return false;
    h.versionNeeded = stream.readU16();
    h.flags = stream.readU16();
    h.method = stream.readU16();
    h.time = stream.readU16();
    h.date = stream.readU16();
    h.crc32 = stream.readU32();
    h.compressedSize = stream.readU32();
    h.uncompressedSize = stream.readU32();
    h.nameLength = stream.readU16();
    h.extraLength = stream.readU16();
    // A name or extra field running past the end is cut to what is there.
    int32_t nameLength = h.nameLength <= stream.remaining() ? h.nameLength : stream.remaining();
    h.name.setCount(nameLength);
    if (nameLength > 0) stream.read(h.name.data(), nameLength);
    int32_t extraLength = h.extraLength <= stream.remaining() ? h.extraLength : stream.remaining();
    h.extra.setCount(extraLength);
    if (extraLength > 0) stream.read(h.extra.data(), extraLength);
    h.name = archiveMemberKey(h.name);
    h.extra = toUpper(h.extra);
    return true;
}

bool inflateRaw(const uint8_t *input, uint32_t inputSize, DynArray<uint8_t> &out) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    // zlib takes a non-const pointer but never writes through next_in.
    zs.next_in = const_cast<Bytef *>(input);
    zs.avail_in = inputSize;
    zs.next_out = out.data();
    zs.avail_out = (uInt)out.count();
    int result = inflate(&zs, Z_FINISH);
    int ended = inflateEnd(&zs);
    return result == Z_STREAM_END && ended == Z_OK;
}

// Deflate cannot expand data by more than about 1032:1, so an uncompressed size beyond that
// is a lie of a corrupt archive; the output is sized to what the input could possibly give.
static int64_t plausibleInflatedSize(int64_t compressed) { return compressed * 1032 + 1024; }

static void readMemberData(Stream &stream, DynArray<uint8_t> &out) {
    const ZipLocalHeader &h = stream.zipHeader;
    int32_t available = stream.remaining();
    int32_t compressed = h.compressedSize <= (uint32_t)available ? (int32_t)h.compressedSize : available;
    if (h.method == 0) {
        out.setCount(compressed);
        if (compressed > 0) stream.read(out.data(), compressed);
    } else {
        int64_t wanted = h.uncompressedSize;
        int64_t limit = plausibleInflatedSize(compressed);
        if (wanted > limit) wanted = limit;
        if (wanted > INT32_MAX) wanted = INT32_MAX;
        // The output is what the load may take: charged before it is made.
        if (!sizeExactly(out, wanted)) {
            out.clear();
            return;
        }
        DynArray<uint8_t> packed(0, 2048, 1);
        packed.setCount(compressed);
        if (compressed > 0) stream.read(packed.data(), compressed);
        // Success or failure is not acted on: a failed inflation leaves what was produced.
        inflateRaw(packed.data(), (uint32_t)compressed, out);
    }
    if (h.flags & 1) stream.skip(12);
}

bool readArchiveMember(Stream &stream, const ByteString &member, DynArray<uint8_t> &out) {
    for (;;) {
        if (!readZipLocalHeader(stream)) return false;
        const ZipLocalHeader &h = stream.zipHeader;
        if (h.name == member) {
            readMemberData(stream, out);
            return true;
        }
        stream.skip(h.compressedSize);
        if (h.flags & 1) stream.skip(12);
    }
}

int64_t fileSizeOf(const ByteString &path) {
    Stream stream;
    ByteString opened = fieldCount(path, '|') < 2 ? ByteString(path) : field(path, 0, '|');
    return stream.open(opened) ? stream.size : 0;
}

void loadFile(Stream &stream, const ByteString &path, DynArray<uint8_t> &out) {
    if (fieldCount(path, '|') < 2) {
        ByteString plain(path);
        if (stream.open(plain)) {
            out.setCount(stream.size);
            if (stream.size > 0) stream.read(out.data(), stream.size);
            stream.close();
        }
        return;
    }
    // Linux paths are case-sensitive: the archive is opened as given, only the member name
    // is compared upper-cased.
    ByteString archive = field(path, 0, '|');
    // Entry names are compared with '\' for '/': a request written with '/' must match too.
    ByteString member = archiveMemberKey(field(path, 1, '|'));
    if (!stream.open(archive)) return;
    readArchiveMember(stream, member, out);
    stream.close();
}

void loadFile(const char *path, DynArray<uint8_t> &out) {
    Stream stream;
    loadFile(stream, ByteString(path), out);
}

namespace {
// The plain-file half of whyUnreadable.
std::string whyPlainUnreadable(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    return "";
}

// Opens the archive of an "archive|member" path and leaves `stream` just after the member's
// local header. Empty on success, else the reason.
std::string findMember(Stream &stream, const ByteString &path) {
    ByteString archive = field(path, 0, '|');
    ByteString member = archiveMemberKey(field(path, 1, '|'));
    std::string why = whyPlainUnreadable(archive.terminated());
    if (!why.empty()) return why;
    if (!stream.open(archive)) return "cannot be read";
    while (readZipLocalHeader(stream)) {
        if (stream.zipHeader.name == member) {
            if (stream.zipHeader.compressedSize <= (uint32_t)stream.remaining()) return "";
            stream.close();
            return "the archive ends inside " + std::string(field(path, 1, '|').view());
        }
        stream.skip(stream.zipHeader.compressedSize);
        if (stream.zipHeader.flags & 1) stream.skip(12);
    }
    stream.close();
    return "no member " + std::string(field(path, 1, '|').view()) + " in the archive";
}
} // namespace

std::string whyUnreadable(const ByteString &path) {
    if (fieldCount(path, '|') < 2) {
        ByteString plain(path);
        return whyPlainUnreadable(plain.terminated());
    }
    Stream stream;
    return findMember(stream, path);
}

int32_t readFileHead(const ByteString &path, uint8_t *head, int32_t n, std::string &reason) {
    Stream stream;
    if (fieldCount(path, '|') < 2) {
        ByteString plain(path);
        reason = whyPlainUnreadable(plain.terminated());
        if (!reason.empty()) return -1;
        if (!stream.open(plain)) {
            reason = "cannot be read";
            return -1;
        }
        return stream.read(head, n);
    }
    reason = findMember(stream, path);
    if (!reason.empty()) return -1;
    const ZipLocalHeader &h = stream.zipHeader;
    int32_t compressed =
        h.compressedSize <= (uint32_t)stream.remaining() ? (int32_t)h.compressedSize : stream.remaining();
    if (h.method == 0) return stream.read(head, n < compressed ? n : compressed);
    // A few kilobytes of deflate input give far more than a file head needs.
    uint8_t packed[4096];
    int32_t got =
        stream.read(packed, compressed < (int32_t)sizeof packed ? compressed : (int32_t)sizeof packed);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return 0;
    zs.next_in = packed;
    zs.avail_in = (uInt)got;
    zs.next_out = head;
    zs.avail_out = (uInt)n;
    inflate(&zs, Z_SYNC_FLUSH);
    int32_t produced = n - (int32_t)zs.avail_out;
    inflateEnd(&zs);
    return produced;
}

// The folder the running program lives in, from /proc/self/exe (symbolic links resolved).
static std::string programFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::vector<std::string> installedFileCandidates(const std::string &name, const std::string &installFolder,
                                                 const std::string &configuredFolder) {
    std::vector<std::string> paths;
    const std::string folder = programFolder();
    if (!folder.empty()) {
        paths.push_back(folder + "/" + name);
        paths.push_back(folder + "/../" + installFolder + "/" + name);
    }
    paths.push_back(configuredFolder + "/" + name);
    return paths;
}
