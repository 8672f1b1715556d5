// Stream over a file or a memory buffer. Reads past the end are cut short; the position never
// leaves 0..size, so offsets and counts taken from a file cannot wrap it.
#include "io/stream.h"

#include <sys/stat.h>

#include <cstring>

Stream::Stream(DynArray<uint8_t> &buffer) : size(buffer.count()), memory(&buffer) {}

Stream::~Stream() { close(); }

bool Stream::open(const char *path) {
    close();
    if (!path) return false;
    // Opening a FIFO for reading waits for a writer: look before opening.
    struct stat before;
    if (stat(path, &before) != 0 || !S_ISREG(before.st_mode)) return false;
    FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    // Directories and devices open on Linux but have no size to read: only regular files.
    struct stat info;
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode) || std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return false;
    }
    long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    file = f;
    position = 0;
    // Files beyond 2 GiB are read as far as a 32-bit size reaches.
    size = end > INT32_MAX ? INT32_MAX : (int32_t)end;
    name = path;
    return true;
}

void Stream::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

int32_t Stream::read(void *destination, int64_t n) {
    if (n <= 0) return 0;
    int64_t left = position < size ? (int64_t)size - position : 0;
    if (n > left) {
        n = left;
        truncated = true;
    }
    if (n <= 0) return 0;
    if (memory) {
        // The buffer may have shrunk since the stream was made.
        int64_t have = memory->count() - (int64_t)position;
        if (n > have) {
            n = have > 0 ? have : 0;
            truncated = true;
        }
        if (n > 0) std::memcpy(destination, memory->data() + position, (size_t)n);
    } else if (file) {
        size_t got = std::fread(destination, 1, (size_t)n, file);
        if ((int64_t)got < n) truncated = true;
        n = (int64_t)got;
    } else {
        return 0;
    }
    position += (int32_t)n;
    return (int32_t)n;
}

int32_t Stream::seek(int64_t offset) {
    if (!memory && !file) {
        position = 0;
        return 0;
    }
    if (offset < 0) offset = 0;
    if (offset > size) {
        offset = size;
        truncated = true; // skipping past the end is as short as reading past it
    }
    if (file && std::fseek(file, (long)offset, SEEK_SET) != 0) return position;
    position = (int32_t)offset;
    return position;
}

int32_t Stream::skip(int64_t n) { return seek(memory || file ? (int64_t)position + n : 0); }

uint32_t Stream::readU32() {
    uint8_t b[4] = {};
    read(b, 4);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

uint16_t Stream::readU16() {
    uint8_t b[2] = {};
    read(b, 2);
    return (uint16_t)(b[0] | b[1] << 8);
}
