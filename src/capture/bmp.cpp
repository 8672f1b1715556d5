// 32-bit bottom-up BMP files: GL already reads rows bottom-up, so only the channel order
// changes (GL_RGBA reads back faster than GL_BGRA here).
#include "capture/bmp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Writes the low byte first, as BMP requires, whatever the byte order of the host. The caller must
// have sized `out` already.
void put16(std::vector<uint8_t> &out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
} // namespace

std::vector<uint8_t> encodeBmp32(int32_t width, int32_t height, const uint8_t *rgba) {
    // A negative size counts as zero, which yields a file of just the 54 header bytes.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Widened before multiplying, so the product is not formed in 32-bit int. Four-byte pixels
    // also make each row a multiple of four bytes, so rows need no padding.
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const size_t headers = 14 + 40;
    std::vector<uint8_t> out(headers + pixelBytes, 0);
    out[0] = 'B', out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    // Offset of the first pixel from the start of the file.
    put32(out, 10, static_cast<uint32_t>(headers));
    put32(out, 14, 40); // info header size
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height)); // positive: bottom-up rows
    put16(out, 26, 1);                             // planes
    put16(out, 28, 32);                            // bits per pixel
    put32(out, 30, 0);                             // BI_RGB
    put32(out, 34, static_cast<uint32_t>(pixelBytes));
    put32(out, 38, 2835); // 72 dots per inch
    put32(out, 42, 2835);
    uint8_t *p = out.data() + headers;
    for (size_t i = 0; i < pixelBytes; i += 4) {
        // Red and blue trade places: bytes 1 2 3 4 are stored as 3 2 1 4.
        p[i] = rgba[i + 2];
        p[i + 1] = rgba[i + 1];
        p[i + 2] = rgba[i];
        p[i + 3] = rgba[i + 3];
    }
    return out;
}

bool writeBmp32(const std::string &path, int32_t width, int32_t height, const uint8_t *rgba,
                std::string *error) {
    std::vector<uint8_t> bytes = encodeBmp32(width, height, rgba);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Kept now because fclose may change errno before the message is built.
    int savedErrno = errno;
    // fclose flushes what is still buffered, so a full disk may show up only here.
    if (std::fclose(f) != 0) ok = false, savedErrno = errno;
    if (!ok && error) *error = path + ": " + std::strerror(savedErrno);
    return ok;
}
