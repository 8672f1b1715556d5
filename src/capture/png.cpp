// PNG writing. The rows go through zlib in bands on threads of their own: a band other than the
// last ends with a sync flush, which closes its deflate stream on a byte boundary without a final
// block, so the bands chain into the one stream a PNG holds and adler32_combine joins their sums.
// No row filter and zlib's fastest level: a large atlas packs in a few milliseconds.
#include "capture/png.h"

#include "io/file_replace.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <system_error>
#include <thread>

namespace {

constexpr int32_t kMinBandRows = 32; // below this a band's thread costs more than it saves
constexpr int kMaxBands = 8;

struct Band {
    std::vector<unsigned char> packed;
    uLong adler = 1; // the sum of no bytes
    uLong rawBytes = 0;
    bool done = false;
};

// Rows [first, end) as raw deflate data, finished when `last`, else ended by a sync flush.
void deflateBand(const PngRowSource &row, int32_t width, int32_t first, int32_t end, bool last, Band &band) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const uInt rowBytes = static_cast<uInt>(width) * 4 + 1;
    std::vector<uint8_t> line(rowBytes, 0); // line[0] stays 0: no filter
    band.rawBytes = static_cast<uLong>(rowBytes) * static_cast<uLong>(end - first);
    band.packed.resize(deflateBound(&z, band.rawBytes) + 64); // the flush's empty block fits
    z.next_out = band.packed.data();
    z.avail_out = static_cast<uInt>(band.packed.size());
    int status = Z_OK;
    for (int32_t y = first; y < end && status == Z_OK; ++y) {
        row(y, line.data() + 1);
        band.adler = adler32(band.adler, line.data(), rowBytes);
        z.next_in = line.data();
        z.avail_in = rowBytes;
        status = deflate(&z, y + 1 < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
        if (z.avail_in != 0) status = Z_BUF_ERROR; // out of room: the bound says it cannot be
    }
    band.done = status == (last ? Z_STREAM_END : Z_OK);
    band.packed.resize(band.packed.size() - z.avail_out);
    deflateEnd(&z);
}

void putBigEndian(std::vector<unsigned char> &out, uint32_t value) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk whose data are already at the end of `out`, after the 8 bytes saved for its length
// and type from `start` on.
void closeChunk(std::vector<unsigned char> &out, size_t start, const char type[4]) {
    const uint32_t size = static_cast<uint32_t>(out.size() - start - 8);
    for (int i = 0; i < 4; ++i) {
        out[start + i] = static_cast<unsigned char>(size >> (24 - 8 * i));
        out[start + 4 + i] = static_cast<unsigned char>(type[i]);
    }
    putBigEndian(out, static_cast<uint32_t>(crc32(0, &out[start + 4], size + 4)));
}

size_t openChunk(std::vector<unsigned char> &out) {
    out.resize(out.size() + 8);
    return out.size() - 8;
}

} // namespace

std::vector<unsigned char> encodePng32(int32_t width, int32_t height, const PngRowSource &row, int bands) {
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4 + 1;
    if (width <= 0 || height <= 0 || rowBytes * static_cast<uint64_t>(height) > (1ull << 30)) return {};
    if (bands <= 0) bands = static_cast<int>(std::min(std::thread::hardware_concurrency(), 8u));
    bands = std::clamp(std::min(bands, height / kMinBandRows), 1, kMaxBands);

    std::vector<Band> parts(bands);
    auto work = [&](int b) {
        deflateBand(row, width, height * b / bands, height * (b + 1) / bands, b + 1 == bands, parts[b]);
    };
    std::vector<std::thread> workers;
    for (int b = 1; b < bands; ++b) {
        try {
            workers.emplace_back(work, b);
        } catch (const std::system_error &) {
            work(b); // no thread to be had: this one does it
        }
    }
    work(0);
    for (std::thread &worker : workers)
        worker.join();

    size_t packedBytes = 0;
    uLong adler = 1;
    for (const Band &band : parts) {
        if (!band.done) return {};
        packedBytes += band.packed.size();
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawBytes));
    }
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(out.size() + 25 + 12 + 6 + packedBytes + 12);
    size_t chunk = openChunk(out);
    putBigEndian(out, static_cast<uint32_t>(width));
    putBigEndian(out, static_cast<uint32_t>(height));
    out.insert(out.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    closeChunk(out, chunk, "IHDR");
    chunk = openChunk(out);
    out.insert(out.end(), {0x78, 0x01}); // zlib's header for a 32 KiB window, fastest level
    for (const Band &band : parts)
        out.insert(out.end(), band.packed.begin(), band.packed.end());
    putBigEndian(out, static_cast<uint32_t>(adler));
    closeChunk(out, chunk, "IDAT");
    closeChunk(out, openChunk(out), "IEND");
    return out;
}

bool writePng32(const std::string &path, int32_t width, int32_t height, const uint8_t *rgba,
                std::string *error) {
    // GL rows run bottom-up; the picture's first row is GL's last.
    const size_t stride = static_cast<size_t>(std::max(width, 0)) * 4;
    const std::vector<unsigned char> png = encodePng32(width, height, [&](int32_t y, uint8_t *out) {
        std::memcpy(out, rgba + static_cast<size_t>(height - 1 - y) * stride, stride);
    });
    if (png.empty()) {
        if (error) *error = width <= 0 || height <= 0 ? "empty picture" : "picture too large";
        return false;
    }
    std::string reason;
    if (!replaceFileWith(path, png.data(), png.size(), reason)) {
        if (error) *error = reason;
        return false;
    }
    return true;
}

bool isPngPath(const std::string &path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}
