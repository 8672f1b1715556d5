// Block encoding by trying every pair of the block's own colours as end points: the pictures are
// small and flat-coloured, so this finds the best pair of those on offer quickly enough.
#include "hudgen/dxt.h"

#include <algorithm>
#include <cstring>

namespace hudgen {

namespace {

uint16_t pack565(const Rgba &c) {
    return uint16_t(((c.r * 31 + 127) / 255) << 11 | ((c.g * 63 + 127) / 255) << 5 | (c.b * 31 + 127) / 255);
}

Rgba unpack565(uint16_t v) {
    uint8_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255};
}

Rgba mix(const Rgba &a, const Rgba &b, int wa, int wb) {
    int w = wa + wb;
    return {uint8_t((a.r * wa + b.r * wb) / w), uint8_t((a.g * wa + b.g * wb) / w),
            uint8_t((a.b * wa + b.b * wb) / w), 255};
}

// The palette a decoder builds from two end points; the fourth entry is transparent black in
// 3-colour mode.
void palette(uint16_t c0, uint16_t c1, bool fourColours, Rgba out[4]) {
    out[0] = unpack565(c0), out[1] = unpack565(c1);
    if (fourColours) {
        out[2] = mix(out[0], out[1], 2, 1), out[3] = mix(out[0], out[1], 1, 2);
    } else {
        out[2] = mix(out[0], out[1], 1, 1), out[3] = {0, 0, 0, 0};
    }
}

int distance(const Rgba &a, const Rgba &b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

void putU16(uint8_t *out, uint16_t v) { out[0] = uint8_t(v), out[1] = uint8_t(v >> 8); }
void putU32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The colour half of a block. `transparent` marks pixels that must decode to index 3 of the
// 3-colour mode (DXT1 only); their colours take no part in the choice of end points.
void encodeColours(const Rgba pixels[16], const bool transparent[16], bool fourColours, uint8_t *out) {
    std::vector<uint16_t> candidates;
    for (int i = 0; i < 16; ++i)
        if (!transparent[i]) candidates.push_back(pack565(pixels[i]));
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (candidates.empty()) candidates.push_back(0);

    uint16_t best0 = candidates[0], best1 = candidates[0];
    long bestError = -1;
    for (size_t a = 0; a < candidates.size(); ++a)
        for (size_t b = a; b < candidates.size(); ++b) {
            // Four colours need c0 > c1, three need c0 <= c1; equal ends give one colour either way.
            uint16_t c0 = fourColours ? candidates[b] : candidates[a],
                     c1 = fourColours ? candidates[a] : candidates[b];
            Rgba p[4];
            palette(c0, c1, fourColours && c0 != c1, p);
            long error = 0;
            for (int i = 0; i < 16; ++i) {
                if (transparent[i]) continue;
                int nearest = distance(pixels[i], p[0]);
                for (int k = 1; k < (fourColours ? 4 : 3); ++k)
                    nearest = std::min(nearest, distance(pixels[i], p[k]));
                error += nearest;
            }
            if (bestError < 0 || error < bestError) bestError = error, best0 = c0, best1 = c1;
        }

    bool four = fourColours && best0 != best1;
    Rgba p[4];
    palette(best0, best1, four, p);
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int index = 3;
        if (!transparent[i]) {
            index = 0;
            for (int k = 1; k < (four ? 4 : 3); ++k)
                if (distance(pixels[i], p[k]) < distance(pixels[i], p[index])) index = k;
        }
        indices |= uint32_t(index) << (2 * i);
    }
    putU16(out, best0), putU16(out + 2, best1);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(indices >> (8 * i));
}

} // namespace

void encodeBlock(const Rgba pixels[16], Dxt format, uint8_t *out) {
    bool transparent[16] = {};
    if (format == Dxt::dxt1) {
        bool any = false;
        for (int i = 0; i < 16; ++i)
            any |= transparent[i] = pixels[i].a < 128;
        encodeColours(pixels, transparent, !any, out);
        return;
    }
    for (int i = 0; i < 16; i += 2)
        out[i / 2] = uint8_t((pixels[i].a * 15 + 127) / 255 | ((pixels[i + 1].a * 15 + 127) / 255) << 4);
    // A clear pixel's colour is never seen: leave it out of the choice of end points (unless the
    // whole block is clear). Four colours always: DXT3 has no transparent colour index.
    int clear = 0;
    for (int i = 0; i < 16; ++i)
        clear += transparent[i] = pixels[i].a == 0;
    if (clear == 16) std::fill(transparent, transparent + 16, false);
    encodeColours(pixels, transparent, true, out + 8);
}

void decodeBlock(const uint8_t *block, Dxt format, Rgba pixels[16]) {
    const uint8_t *colour = format == Dxt::dxt1 ? block : block + 8;
    uint16_t c0 = uint16_t(colour[0] | colour[1] << 8), c1 = uint16_t(colour[2] | colour[3] << 8);
    Rgba p[4];
    palette(c0, c1, format == Dxt::dxt3 || c0 > c1, p);
    for (int i = 0; i < 16; ++i) {
        pixels[i] = p[(colour[4 + i / 4] >> (2 * (i % 4))) & 3];
        if (format == Dxt::dxt3) {
            int a = (block[i / 2] >> (4 * (i % 2))) & 15;
            pixels[i].a = uint8_t(a * 17);
        }
    }
}

std::vector<uint8_t> encodeDds(const Picture &picture, Dxt format) {
    std::vector<Picture> levels{picture};
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(halve(levels.back()));
    size_t blockBytes = format == Dxt::dxt1 ? 8 : 16;

    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    auto blocks = [&](const Picture &p) { return size_t((p.width + 3) / 4) * size_t((p.height + 3) / 4); };
    // Caps, height, width, pixel format, mip-map count and linear size are given.
    const uint32_t header[] = {124,
                               0x000A1007,
                               uint32_t(picture.height),
                               uint32_t(picture.width),
                               uint32_t(blocks(picture) * blockBytes),
                               0,
                               uint32_t(levels.size())};
    for (uint32_t v : header)
        putU32(out, v);
    out.resize(out.size() + 44, 0); // reserved
    putU32(out, 32), putU32(out, 4);
    putU32(out, format == Dxt::dxt1 ? 0x31545844 : 0x33545844); // "DXT1", "DXT3"
    out.resize(out.size() + 20, 0);
    putU32(out, 0x401008); // a texture with a mip chain
    out.resize(128, 0);

    for (const Picture &p : levels)
        for (int by = 0; by < p.height; by += 4)
            for (int bx = 0; bx < p.width; bx += 4) {
                Rgba block[16];
                // Past the edge of a level below 4 x 4 the block repeats the last row or column.
                for (int i = 0; i < 16; ++i)
                    block[i] = p.at(std::min(bx + i % 4, p.width - 1), std::min(by + i / 4, p.height - 1));
                size_t at = out.size();
                out.resize(at + blockBytes);
                encodeBlock(block, format, out.data() + at);
            }
    return out;
}

} // namespace hudgen
