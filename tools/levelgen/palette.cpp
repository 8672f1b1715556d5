// Texture page conversions of the writer: median-cut palette, paletted and 16-bit pages.
#include "levelgen/palette.h"

#include <algorithm>
#include <climits>

namespace levelgen {
namespace {

// Keeps the top five bits of each channel, red highest, so the key stays within 0..32767 and can
// index both the histogram and the lut. RGB (255, 128, 8) gives 31, 16, 1 and the key 32257.
inline uint32_t key555(const uint8_t *t) {
    return uint32_t(t[0] >> 3) << 10 | uint32_t(t[1] >> 3) << 5 | (t[2] >> 3);
}

struct Entry {
    uint16_t colour; // 5:5:5
    uint32_t count;
};

int channel(uint16_t c, int axis) { return (c >> (10 - 5 * axis)) & 31; }

struct Box {
    size_t begin, end; // range in the entry list
    int longest = 0, range = 0;
    uint64_t weight = 0;
};

// On a tie the earlier axis wins, since only a strictly larger spread replaces it. A box of one
// colour ends with range 0.
void measure(Box &b, const std::vector<Entry> &e) {
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    b.weight = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], channel(e[i].colour, a));
            hi[a] = std::max(hi[a], channel(e[i].colour, a));
        }
        b.weight += e[i].count;
    }
    b.range = -1;
    for (int a = 0; a < 3; ++a)
        if (hi[a] - lo[a] > b.range) {
            b.range = hi[a] - lo[a];
            b.longest = a;
        }
}

} // namespace

Palette buildPalette(const std::vector<Page> &pages) {
    Palette p;
    std::vector<uint32_t> hist(32768, 0);
    for (const Page &pg : pages)
        for (size_t i = 0; i < 65536; ++i)
            if (pg.rgba[i * 4 + 3] >= 128) ++hist[key555(&pg.rgba[i * 4])];
    std::vector<Entry> e;
    for (uint32_t c = 0; c < 32768; ++c)
        if (hist[c]) e.push_back({uint16_t(c), hist[c]});
    // Without an opaque texel the mean below would divide by zero; palette and lut stay all zero.
    if (e.empty()) return p;

    std::vector<Box> boxes(1, Box{0, e.size()});
    measure(boxes[0], e);
    // At most 255 boxes, because box i becomes palette entry i + 1 and index 0 stays transparent.
    while (boxes.size() < 255) {
        // Split the box with the widest spread, weighted by how many texels it covers.
        size_t best = SIZE_MAX;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2 || boxes[i].range <= 0) continue;
            uint64_t score = uint64_t(boxes[i].range) * (boxes[i].weight + 1);
            if (best == SIZE_MAX || score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best == SIZE_MAX) break;
        Box b = boxes[best];
        // Only this box's slice is reordered, so the ranges of the other boxes stay valid.
        std::sort(e.begin() + b.begin, e.begin() + b.end, [&](const Entry &x, const Entry &y) {
            return channel(x.colour, b.longest) < channel(y.colour, b.longest);
        });
        uint64_t half = b.weight / 2, acc = 0;
        size_t cut = b.begin + 1;
        // Stopping before the last entry leaves the right half at least one colour. Counts 5, 1,
        // 1, 1 give half = 4 and a cut after the first entry; counts 1, 1, 1, 5 cut after the
        // third.
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            acc += e[i].count;
            cut = i + 1;
            if (acc >= half) break;
        }
        Box l{b.begin, cut}, r{cut, b.end};
        measure(l, e);
        measure(r, e);
        boxes[best] = l;
        boxes.push_back(r);
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (size_t j = boxes[i].begin; j < boxes[i].end; ++j)
            for (int a = 0; a < 3; ++a) {
                sum[a] += uint64_t(channel(e[j].colour, a)) * e[j].count;
                if (a == 0) n += e[j].count;
            }
        // The sum is doubled before the division so that half steps survive: one texel of 15 and
        // one of 16 give (62 + 1) / 2 = 31.
        for (int a = 0; a < 3; ++a) {
            // 5-bit mean to 6 bits, rounding
            uint32_t v5x2 = uint32_t((sum[a] * 2 + n / 2) / n);
            p.rgb6[(i + 1) * 3 + a] = uint8_t(std::min<uint32_t>(63, v5x2));
        }
    }
    // Nearest entry for every colour that occurs.
    for (const Entry &x : e) {
        // The search covers only the filled entries from 1 up, so an opaque colour never maps to
        // index 0; equal distances keep the lower index.
        int best = 1, bestD = INT_MAX;
        for (size_t i = 1; i <= boxes.size(); ++i) {
            int d = 0;
            for (int a = 0; a < 3; ++a) {
                int diff = channel(x.colour, a) * 2 - p.rgb6[i * 3 + a];
                d += diff * diff;
            }
            if (d < bestD) {
                bestD = d;
                best = int(i);
            }
        }
        p.lut[x.colour] = uint8_t(best);
    }
    return p;
}

// A colour absent from the pages given to buildPalette has lut value 0 and would turn transparent,
// so the palette must be built from every page converted with it.
std::vector<uint8_t> quantisePage(const Palette &palette, const Page &page) {
    std::vector<uint8_t> out(65536, 0);
    for (size_t i = 0; i < 65536; ++i) {
        const uint8_t *t = &page.rgba[i * 4];
        if (t[3] >= 128) out[i] = palette.lut[key555(t)];
    }
    return out;
}

std::vector<uint8_t> page16(const Page &page) {
    std::vector<uint8_t> out(131072);
    for (size_t i = 0; i < 65536; ++i) {
        const uint8_t *t = &page.rgba[i * 4];
        // Transparent texels keep their colour bits and lack only bit 15. Opaque pure red is
        // 0xFC00, stored as bytes 00 FC.
        uint16_t w = uint16_t(key555(t) | (t[3] >= 128 ? 0x8000 : 0));
        out[i * 2] = uint8_t(w);
        out[i * 2 + 1] = uint8_t(w >> 8);
    }
    return out;
}

} // namespace levelgen
