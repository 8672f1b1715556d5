// Stream: the one bounds-checked byte reader over a file or a memory buffer. Every byte of a
// level, an archive or a DDS file is read through it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/dynarray.h"

// The fields of a zip local file header as read (all little-endian).
struct ZipLocalHeader {
    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    ByteString name;
    ByteString extra;
};

constexpr uint32_t kZipLocalSignature = 0x04034b50; // "PK\3\4"

struct Stream {
    int32_t position = 0; // current read offset from the start of the data
    int32_t size = 0;     // total size of the data in bytes
    FILE *file = nullptr;
    ByteString name;                     // the path the stream was opened with (empty for memory)
    ZipLocalHeader zipHeader;            // last local header read while scanning an archive
    DynArray<uint8_t> *memory = nullptr; // not owned; must outlive the stream
    // Set when a read or a move was cut short by the end of the data (never cleared by them).
    bool truncated = false;

    Stream() = default;
    explicit Stream(DynArray<uint8_t> &buffer);
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    // Closes any open file, then opens `path` for reading; false (and nothing changed) when the
    // file cannot be opened.
    bool open(const char *path);
    bool open(ByteString &path) { return open(path.terminated()); }
    void close();

    // Copies up to n bytes; a read past the end is cut short and the rest of `destination`
    // keeps its old bytes. Returns the number of bytes copied.
    int32_t read(void *destination, int64_t n);
    // Relative and absolute moves; both return the new position. skip(0) is the tell.
    // The position is kept within 0..size, so huge counts from a file cannot wrap it.
    int32_t skip(int64_t n);
    int32_t seek(int64_t offset);

    // The zip scanner's reads (0 when nothing is left).
    uint32_t readU32();
    uint16_t readU16();

    int32_t remaining() const { return position < size ? size - position : 0; }
    bool atEnd() const { return position >= size; }

    // One little-endian value read straight into a field (zero-filled first if short).
    template <typename T> T value() {
        T v{};
        read(&v, sizeof v);
        return v;
    }
    template <typename T> void get(T &field) { read(&field, sizeof field); }
};
