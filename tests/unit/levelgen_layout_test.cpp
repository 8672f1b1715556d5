// The level writer against the file layouts themselves: a small walker that follows each
// generation's block order and record sizes must land exactly on the end of what was written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "levelgen/levelgen.h"

using namespace levelgen;

namespace {

// A little-endian cursor over a byte vector it does not own, so the vector must outlive it.
// Failure is sticky: once a read does not fit, ok stays false, the position stays put and later
// reads give 0. Callers can therefore chain many reads and test ok once at the end.
struct Reader {
    const std::vector<uint8_t> &b;
    size_t p = 0;
    bool ok = true;
    explicit Reader(const std::vector<uint8_t> &bytes, size_t at = 0) : b(bytes), p(at) {}
    bool need(size_t n) {
        // Compares with the bytes left instead of adding n to p, so a huge n cannot overflow the
        // sum. The subtraction is unsigned, which requires p to be no further than the end of the
        // buffer.
        if (!ok || n > b.size() - p) ok = false;
        return ok;
    }
    uint32_t u8() { return need(1) ? b[p++] : 0; }
    uint32_t u16() {
        if (!need(2)) return 0;
        uint32_t v = b[p] | b[p + 1] << 8;
        p += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        // The top byte is widened before its shift because a byte promotes to int, and a value of
        // 0x80 or more shifted by 24 would run into the sign bit.
        uint32_t v = b[p] | b[p + 1] << 8 | b[p + 2] << 16 | uint32_t(b[p + 3]) << 24;
        p += 4;
        return v;
    }
    float f32() {
        uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    void skip(uint64_t n) {
        if (need(n)) p += n;
    }
    // A u32 count followed by that many records of `size` bytes; returns the count.
    uint32_t table(size_t size) {
        uint32_t n = u32();
        // The product is taken in 64 bits: a count of 0xFFFFFFF0 times 32 would wrap in 32 bits
        // and could look like a small block that fits.
        skip(uint64_t(n) * size);
        return n;
    }
};

// Record sizes each generation fixes (index = generation).
struct Sizes {
    // Sizes are in bytes, except ambientWords, which counts 16-bit words per room. zone is the
    // number of bytes stored per box, not a record with its own count.
    int vertex, light, roomStatic, animation, movable, objectTexture, item, box, zone, meshRect, meshTri;
    int ambientWords;
};
// Row 0 is a filler so that the generation number indexes the table directly. The fifth row's
// light and ambientWords are 0 because roomTRC walks those rooms with its own sizes.
const Sizes kSizes[6] = {
    {},
    {8, 18, 18, 32, 18, 20, 22, 20, 12, 10, 8, 1},
    {12, 24, 20, 32, 18, 20, 24, 8, 20, 10, 8, 3},
    {12, 24, 20, 32, 18, 20, 24, 8, 20, 10, 8, 2},
    {12, 46, 20, 40, 18, 38, 24, 8, 20, 12, 10, 2},
    {28, 0, 20, 40, 20, 40, 24, 8, 20, 12, 10, 0},
};

// What one walk found. The offsets ending in At, for the blocks, point at the count word, so the
// first record is 4 bytes further on. In generation 4 they are relative to the inflated chunk D,
// while end is a file offset. ok stays false unless the walk reaches its last step.
struct Parsed {
    uint32_t rooms = 0, floorWords = 0, meshWords = 0, meshPointers = 0, animations = 0, movables = 0,
             staticMeshes = 0, objectTextures = 0, spriteTextures = 0, spriteSequences = 0, items = 0;
    size_t animationsAt = 0, itemsAt = 0, meshDataAt = 0, meshPointersAt = 0;
    std::vector<size_t> roomAt;
    size_t end = 0;
    bool ok = false;
};

// Steps over one room of generations 1 to 4. Each 16-bit count is read while the argument is
// evaluated, so the skip starts just after it. One wrong record size makes every later count come
// from the wrong bytes, which is how a layout error surfaces.
void room1to4(Reader &r, int gen) {
    const Sizes &s = kSizes[gen];
    r.skip(16 + 4);
    r.skip(size_t(r.u16()) * s.vertex);
    r.skip(size_t(r.u16()) * 10);
    r.skip(size_t(r.u16()) * 8);
    r.skip(size_t(r.u16()) * 4);
    r.skip(size_t(r.u16()) * 32);
    uint32_t numZ = r.u16(), numX = r.u16();
    // The two dimensions are multiplied into a sector count at 8 bytes each: a 4 by 5 room takes
    // 160 bytes.
    r.skip(size_t(numZ) * numX * 8);
    r.skip(2 * s.ambientWords);
    r.skip(size_t(r.u16()) * s.light);
    r.skip(size_t(r.u16()) * s.roomStatic);
    r.skip(4);
    if (gen >= 3) r.skip(3);
}

// Generation 5 room; returns false when the marker or the data size is off.
bool roomTRC(Reader &r, bool last, const std::vector<uint8_t> &b) {
    size_t start = r.p;
    if (!r.need(8) || std::memcmp(&b[start], "XELA", 4) != 0) return false;
    r.skip(4);
    uint32_t size = r.u32();
    // The data size counts from after the marker and the size word itself, hence the 8.
    size_t body = start + 8;
    // A second reader picks fields out of the fixed header by their distance from the room's
    // start, leaving r free to walk the variable part. After the skip of 48, the dimensions are at
    // 48 and 50, and the light and static counts at 56 and 58.
    Reader h(b, start);
    h.skip(48);
    uint32_t numZ = h.u16(), numX = h.u16();
    h.skip(4);
    uint32_t lights = h.u16(), statics = h.u16();
    h.p = start + 144;
    uint32_t tris = h.u32(), rects = h.u32();
    h.p = start + 164;
    uint32_t fog = h.u32();
    h.p = start + 176;
    uint32_t layers = h.u32();
    r.p = start + 216;
    r.skip(size_t(lights) * 88 + size_t(fog) * 36 + size_t(numZ) * numX * 8);
    r.skip(size_t(r.u16()) * 32);
    r.skip(2 + size_t(statics) * 20);
    uint64_t vertices = 0, layerRects = 0, layerTris = 0;
    // Each layer header is 56 bytes, of which three counts are used: vertices at byte 0,
    // rectangles at 6, triangles at 8. Position is then set from the header's start, so the unread
    // rest needs no skip. Testing r.ok stops a bad layer count from looping on.
    for (uint32_t i = 0; i < layers && r.ok; ++i) {
        size_t at = r.p;
        vertices += r.u16();
        r.skip(4);
        layerRects += r.u16();
        layerTris += r.u16();
        r.p = at + 56;
    }
    // The per-layer counts must add up to the totals in the room header, since the faces of all
    // layers are stored together and skipped using those totals.
    if (layerRects != rects || layerTris != tris) return false;
    // An odd number of 10-byte triangles would leave the vertices off a 4-byte boundary: 3
    // triangles take 30 bytes and 2 of padding make 32.
    r.skip(rects * 12 + tris * 10 + (tris % 2 ? 2 : 0) + vertices * 28);
    if (!r.ok) return false;
    // Whatever follows the vertices is covered by the data size; the next room starts there.
    if (!last && (body + size + 4 > b.size() || std::memcmp(&b[body + size], "XELA", 4) != 0)) return false;
    r.p = body + size;
    return true;
}

// Inflates into a buffer of exactly the declared raw size. If zlib reports an error, including
// output larger than that size, the result is empty; if the data is shorter, the result shrinks to
// what was produced. Comparing its size with the raw size thus checks both success and length.
std::vector<uint8_t> inflateAll(const uint8_t *z, size_t n, size_t rawSize, int *result = nullptr) {
    std::vector<uint8_t> out(rawSize);
    uLongf len = uLongf(rawSize);
    int rc = uncompress(out.data(), &len, z, uLong(n));
    if (result) *result = rc;
    out.resize(rc == Z_OK ? len : 0);
    return out;
}

// Rooms .. items of any generation, starting at the room count.
void levelData(Reader &r, int gen, Format format, Parsed &out, const std::vector<uint8_t> &b) {
    const Sizes &s = kSizes[gen];
    out.rooms = gen == 5 ? r.u32() : r.u16();
    // A failed reader ends the loop, so a corrupt room count does not spin through millions of
    // empty rooms. A bad fifth-generation room returns early instead, leaving out.ok false.
    for (uint32_t i = 0; i < out.rooms && r.ok; ++i) {
        out.roomAt.push_back(r.p);
        if (gen == 5) {
            if (!roomTRC(r, i + 1 == out.rooms, b)) return;
        } else {
            room1to4(r, gen);
        }
    }
    out.floorWords = r.table(2);
    out.meshDataAt = r.p;
    out.meshWords = r.table(2);
    out.meshPointersAt = r.p;
    out.meshPointers = r.table(4);
    out.animationsAt = r.p;
    out.animations = r.table(s.animation);
    r.table(6);
    r.table(8);
    r.table(2);
    r.table(4);
    r.table(2);
    out.movables = r.table(s.movable);
    out.staticMeshes = r.table(32);
    // Object textures move between generations: here for 1 and 2, after the box data for 3, and
    // there again but behind extra marker bytes for 4 and 5. Exactly one of the three branches
    // runs for a given generation.
    if (gen <= 2) out.objectTextures = r.table(s.objectTexture);
    if (gen == 4) r.skip(3);
    if (gen == 5) r.skip(4);
    out.spriteTextures = r.table(16);
    out.spriteSequences = r.table(8);
    // The add-on layout stores its 768-byte palette here. The other first-generation layouts have
    // it after the items, which is why the final skip leaves it out for TUB.
    if (format == Format::TUB) r.skip(768);
    r.table(16);
    if (gen >= 4) r.table(40);
    r.table(16);
    uint32_t boxes = r.table(s.box);
    r.table(2);
    // Zones have no count of their own and follow from the number of boxes: 10 boxes take 120
    // bytes in generation 1 and 200 in the later ones.
    r.skip(size_t(boxes) * s.zone);
    r.table(2);
    if (gen == 3) out.objectTextures = r.table(s.objectTexture);
    if (gen == 4) r.skip(4);
    if (gen == 5) r.skip(5);
    if (gen >= 4) out.objectTextures = r.table(s.objectTexture);
    out.itemsAt = r.p;
    out.items = r.table(s.item);
    if (gen == 1) r.skip(8192 + (format == Format::TUB ? 0 : 768));
    out.end = r.p;
    out.ok = r.ok;
}

// Walks a whole file; for gen 4 the level data is walked inside the inflated chunk D.
Parsed parse(const std::vector<uint8_t> &b, Format format, std::vector<uint8_t> *chunkD = nullptr) {
    Parsed out;
    int gen = generationOf(format);
    Reader r(b);
    if (gen <= 3) {
        uint32_t first = r.u32();
        if (format == Format::PHD38) {
            EXPECT_EQ(first, 38u);
            // This layout has no version word, so the word just read is already the page count.
            // Rewinding lets the shared code below read it again as such.
            r.p = 0;
        } else {
            EXPECT_EQ(first, versionWord(format));
        }
        if (gen >= 2) r.skip(768 + 1024);
        uint32_t pages = r.u32();
        // From generation 2 on, all the 8-bit pages are followed by the same number of 16-bit
        // pages, so 2 pages take 131072 + 262144 bytes.
        r.skip(uint64_t(pages) * (gen == 1 ? 65536 : 65536 + 131072));
        r.skip(4);
        levelData(r, gen, format, out, b);
        return out;
    }
    EXPECT_EQ(r.u32(), 0x00345254u);
    r.skip(6);
    std::vector<uint8_t> d;
    // Each chunk is a raw size, a packed size and the packed bytes. Generation 4 has a fourth
    // chunk holding the level data; generation 5 stores that data unpacked after the third.
    for (int c = 0; c < (gen == 4 ? 4 : 3); ++c) {
        uint32_t raw = r.u32(), packed = r.u32();
        // Must come before the address of the packed bytes is taken or they are inflated; on
        // failure the result goes back with ok still false.
        if (!r.need(packed)) return out;
        if (c == 3) d = inflateAll(&b[r.p], packed, raw);
        r.skip(packed);
    }
    if (gen == 4) {
        if (chunkD) *chunkD = d;
        Reader dr(d);
        dr.skip(4);
        levelData(dr, gen, format, out, d);
        // The walk has to use up chunk D exactly. This is tested here because end is replaced by a
        // file offset on the next line, after which the caller can no longer see a mismatch.
        out.ok = out.ok && out.end == d.size();
        out.end = r.p; // the sound data follows chunk D in the file
        return out;
    }
    r.skip(44);
    levelData(r, gen, format, out, b);
    return out;
}

// Built once and shared by the tests through a const reference. Tests that need to alter a level
// start from their own tinyLevel copy.
const LevelDesc &demo() {
    static const LevelDesc d = demoLevel();
    return d;
}

} // namespace

TEST(LevelgenLayout, EveryFormatWalksToTheEnd) {
    const LevelDesc tiny = tinyLevel();
    for (const LevelDesc *level : {&demo(), &tiny}) {
        for (Format f : allFormats()) {
            SCOPED_TRACE(formatName(f));
            std::vector<uint8_t> bytes = writeLevel(*level, f);
            Parsed p = parse(bytes, f);
            // An assertion rather than an expectation, because a failed walk leaves counts at 0
            // and the comparisons below would only add noise.
            ASSERT_TRUE(p.ok);
            // The sound bytes of generations 4 and 5 lie behind the walked part, so they are added
            // to reach the file's end.
            size_t trailing = generationOf(f) >= 4 ? level->soundData.size() : 0;
            EXPECT_EQ(p.end + trailing, bytes.size());
            EXPECT_EQ(p.rooms, level->rooms.size());
            EXPECT_EQ(p.floorWords, level->floorData.size());
            EXPECT_EQ(p.meshPointers, level->meshes.size());
            EXPECT_EQ(p.animations, level->animations.size());
            EXPECT_EQ(p.movables, level->movables.size());
            EXPECT_EQ(p.staticMeshes, level->staticMeshes.size());
            EXPECT_EQ(p.objectTextures, level->textureRects.size());
            EXPECT_EQ(p.spriteTextures, level->spriteTextures.size());
            EXPECT_EQ(p.spriteSequences, level->spriteSequences.size());
            EXPECT_EQ(p.items, level->items.size());
        }
    }
}

// Mesh records: each pointer's mesh, walked with the generation's face sizes, ends where the
// next one starts (meshes are 4-byte aligned) and the last at the end of the block.
TEST(LevelgenLayout, MeshRecordsFillTheMeshBlock) {
    for (Format f : {Format::PHD, Format::TR2, Format::TR3_34, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(formatName(f));
        int gen = generationOf(f);
        std::vector<uint8_t> d;
        std::vector<uint8_t> bytes = writeLevel(demo(), f);
        Parsed p = parse(bytes, f, &d);
        const std::vector<uint8_t> &src = gen == 4 ? d : bytes;
        Reader r(src, p.meshDataAt);
        uint32_t words = r.u32();
        // Mesh pointers are byte offsets from just behind the count word, whereas the count itself
        // is in 16-bit words.
        size_t block = r.p, blockEnd = block + size_t(words) * 2;
        Reader pr(src, p.meshPointersAt);
        uint32_t n = pr.u32();
        std::vector<uint32_t> ptr(n);
        for (auto &v : ptr)
            v = pr.u32();
        for (uint32_t i = 0; i < n; ++i) {
            Reader m(src, block + ptr[i]);
            m.skip(10);
            m.skip(size_t(m.u16()) * 6);
            // The sign selects the record kind: a positive count means 6-byte normals, a negative
            // one means that many 2-byte light values. A stored -8 therefore skips 16 bytes.
            int16_t normals = int16_t(m.u16());
            m.skip(normals > 0 ? size_t(normals) * 6 : size_t(-normals) * 2);
            m.skip(size_t(m.u16()) * kSizes[gen].meshRect);
            m.skip(size_t(m.u16()) * kSizes[gen].meshTri);
            // Up to generation 3 a mesh has two further face lists, whose record sizes do not
            // change between those generations.
            if (gen <= 3) {
                m.skip(size_t(m.u16()) * 10);
                m.skip(size_t(m.u16()) * 8);
            }
            ASSERT_TRUE(m.ok);
            size_t next = i + 1 < n ? block + ptr[i + 1] : blockEnd;
            // Rounding is relative to the block's start, not the file's, because the block itself
            // may begin at an unaligned file offset. A mesh ending 42 bytes in gives (42 + 3) & ~3
            // = 44.
            EXPECT_EQ(block + ((m.p - block + 3) & ~size_t(3)), next) << "mesh " << i;
        }
    }
}

// Fixed record fields: animation 32/40 bytes with frame end = start + keyframes - 1, an item of
// 22/24 bytes with its position, the version words.
TEST(LevelgenLayout, AnimationAndItemRecords) {
    const struct {
        Format f;
        int animSize, itemSize;
    } cases[] = {{Format::PHD, 32, 22},
                 {Format::TR2, 32, 24},
                 {Format::TR3_38, 32, 24},
                 {Format::TR4, 40, 24},
                 {Format::TRC, 40, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(formatName(c.f));
        std::vector<uint8_t> d;
        std::vector<uint8_t> bytes = writeLevel(demo(), c.f);
        Parsed p = parse(bytes, c.f, &d);
        const std::vector<uint8_t> &src = c.f == Format::TR4 ? d : bytes;
        const Animation &a1 = demo().animations[1];
        // The 4 passes the count word and the multiplier picks record 1. Choosing a record other
        // than the first makes a wrong record size show up as wrong fields.
        Reader r(src, p.animationsAt + 4 + size_t(c.animSize) * 1);
        r.skip(4);
        r.u8();
        uint32_t frameSize = r.u8();
        EXPECT_GT(frameSize, 9u);
        // The frame start is at byte 16 of the 32-byte record and at byte 24 of the 40-byte one,
        // which has 8 more bytes ahead of it.
        r.skip(2 + 8 + (c.animSize == 40 ? 8 : 0));
        EXPECT_EQ(r.u16(), a1.frameStart);
        // The stored end is inclusive: 4 keyframes starting at frame 10 end at 13.
        EXPECT_EQ(r.u16(), a1.frameStart + a1.keyframes.size() - 1);
        EXPECT_EQ(r.u16(), a1.nextAnimation);

        const Item &it = demo().items[2];
        Reader ir(src, p.itemsAt + 4 + size_t(c.itemSize) * 2);
        EXPECT_EQ(int16_t(ir.u16()), it.typeId);
        EXPECT_EQ(int16_t(ir.u16()), it.room);
        EXPECT_EQ(int32_t(ir.u32()), it.x);
        EXPECT_EQ(int32_t(ir.u32()), it.y);
        EXPECT_EQ(int32_t(ir.u32()), it.z);
    }
}

// Fifth generation: "XELA", the 216-byte header, 56-byte layer headers, 2 bytes of padding after
// an odd triangle count, 28-byte float vertices, and a data size above 65535 split in halves.
TEST(LevelgenLayout, TrcRoomBlocks) {
    const struct {
        int triangles;
        uint32_t trailing;
    } cases[] = {{3, 0}, {2, 0}, {1, 70000}, {0, 0}};
    // The cases cover odd and even triangle counts, none at all, and enough trailing bytes to push
    // the size past 16 bits.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.triangles);
        LevelDesc L = tinyLevel();
        L.rooms.push_back(L.rooms[0]); // a second room, so the first is followed by a marker
        // Taken after the push_back above, which may reallocate the vector and leave an earlier
        // reference dangling.
        Room &r = L.rooms[0];
        r.triangles.clear();
        r.rectangles.resize(1);
        for (int i = 0; i < c.triangles; ++i)
            r.triangles.push_back(Face{{0, 1, 2, 0}, 0, uint16_t(i + 1)});
        r.trcTrailingBytes = c.trailing;
        Layout layout;
        std::vector<uint8_t> b = writeLevel(L, Format::TRC, {}, &layout);
        ASSERT_TRUE(parse(b, Format::TRC).ok);
        size_t at = layout["room0"];
        ASSERT_EQ(std::memcmp(&b[at], "XELA", 4), 0);
        Reader h(b, at + 4);
        uint32_t low = h.u16(), high = h.u16();
        // The low half comes first. A size of 70000 would be stored as 4464 and then 1, since
        // 65536 + 4464 = 70000.
        uint32_t size = low | high << 16;
        EXPECT_EQ(at + 8 + size, layout["room1"]);
        EXPECT_EQ(c.trailing > 0, size > 65535);
        Reader cnt(b, at + 144);
        EXPECT_EQ(cnt.u32(), uint32_t(c.triangles));
        EXPECT_EQ(cnt.u32(), 1u);
        // body: lights, sectors, portals, 2 bytes, statics, one layer header, faces, padding
        ASSERT_TRUE(r.portals.empty() && r.statics.empty());
        size_t sectors = size_t(r.numX) * r.numZ * 8;
        // Adds up the header, lights, sectors, the portal count, the 2 bytes before the statics
        // and one layer header. Portals and statics contribute nothing, which the assertion above
        // guarantees.
        size_t faces = at + 216 + 88 * r.lights.size() + sectors + 2 + 2 + 56;
        Reader e(b, faces + 8); // the rectangle's effects word
        EXPECT_EQ(e.u16(), 0u);
        if (c.triangles) {
            Reader t(b, faces + 12 + 8);
            EXPECT_EQ(t.u16(), 1u); // first triangle keeps its effects word
        }
        size_t vertices = faces + 12 + 10 * c.triangles + (c.triangles % 2 ? 2 : 0);
        Reader v(b, vertices);
        EXPECT_EQ(v.f32(), float(r.vertices[0].x));
        EXPECT_EQ(v.f32(), float(r.vertices[0].y));
        EXPECT_EQ(v.f32(), float(r.vertices[0].z));
        // Pins the trailing bytes exactly. The walker cannot do this, as it accepts any amount of
        // data between the vertices and the declared size.
        EXPECT_EQ(vertices + 28 * r.vertices.size() + c.trailing, at + 8 + size);
    }
}

// Fourth generation: three page counts, chunks A (BGRA), B (16-bit), C, D, then the sound bytes.
TEST(LevelgenLayout, Tr4ChunksAndPageBytes) {
    LevelDesc L = tinyLevel();
    uint8_t *t = L.pages[0].rgba.data();
    t[0] = 10, t[1] = 20, t[2] = 30, t[3] = 40; // a transparent texel
    std::vector<uint8_t> b = writeLevel(L, Format::TR4);
    Reader r(b, 4);
    EXPECT_EQ(r.u16(), 1u);
    r.skip(4);
    std::vector<std::vector<uint8_t>> chunks;
    for (int c = 0; c < 4; ++c) {
        uint32_t raw = r.u32(), packed = r.u32();
        ASSERT_TRUE(r.need(packed));
        chunks.push_back(inflateAll(&b[r.p], packed, raw));
        // A chunk that fails to inflate comes back empty, so this also catches zlib errors.
        EXPECT_EQ(chunks.back().size(), raw);
        r.skip(packed);
    }
    EXPECT_EQ(chunks[0].size(), 65536u * 4);
    EXPECT_EQ(chunks[1].size(), 131072u);
    EXPECT_EQ(chunks[0][0], 30); // blue, green, red, alpha
    EXPECT_EQ(chunks[0][1], 20);
    EXPECT_EQ(chunks[0][2], 10);
    EXPECT_EQ(chunks[0][3], 40);
    // Texels are little-endian, so the alpha bit is the top bit of the second byte. An alpha of 40
    // is already low enough to clear it.
    EXPECT_EQ(chunks[1][1] & 0x80, 0);    // 16-bit texel 0: alpha bit clear
    EXPECT_EQ(chunks[1][3] & 0x80, 0x80); // texel 1 opaque
    EXPECT_EQ(b.size() - r.p, L.soundData.size());
}

// First generation: one palette for all pages with 6-bit entries and index 0 transparent; the
// add-on layout is the standard one with the palette moved after the sprite sequences.
TEST(LevelgenLayout, FirstGenerationPaletteAndLayouts) {
    LevelDesc L = tinyLevel();
    L.pages[0].rgba[3] = 0; // texel 0 transparent
    Layout tubLayout;
    std::vector<uint8_t> phd = writeLevel(L, Format::PHD);
    std::vector<uint8_t> tub = writeLevel(L, Format::TUB, {}, &tubLayout);
    ASSERT_EQ(phd.size(), tub.size());
    size_t pal = tubLayout["palette"];
    // Rebuilds the standard file from the add-on one by cutting out the palette and appending it
    // at the end; equality then proves that nothing else differs.
    std::vector<uint8_t> moved(tub.begin(), tub.begin() + pal);
    moved.insert(moved.end(), tub.begin() + pal + 768, tub.end());
    moved.insert(moved.end(), tub.begin() + pal, tub.begin() + pal + 768);
    EXPECT_EQ(moved, phd);
    for (size_t i = 0; i < 768; ++i)
        EXPECT_LT(phd[phd.size() - 768 + i], 64) << i;
    // Byte 8 is the first texel, behind the version word and the page count.
    EXPECT_EQ(phd[8], 0); // page 0 texel 0
    EXPECT_NE(phd[9], 0);
    // 38: the first word is the page count, 38 pages follow
    std::vector<uint8_t> p38 = writeLevel(L, Format::PHD38);
    Reader r(p38);
    EXPECT_EQ(r.u32(), 38u);
    EXPECT_GT(p38.size(), 38u * 65536);
}

// Keyframe rotations: gen 1 two words per mesh; gens 2-3 one word with 10 bits; gens 4-5 one
// word with 12 bits for single-axis turns.
TEST(LevelgenLayout, RotationWords) {
    LevelDesc L = tinyLevel();
    L.animations[0].keyframes[1].rotations[0] = Rotation{0, 256, 0}; // 90 degrees about y
    // A full turn is 1024 units, so 256 is 90 degrees. Generation 1 packs y ten bits up: 256 << 10
    // = 0x40000, written low word first as 0 and 4. The single-word forms mark the y axis with
    // 0x8000 and add the angle, 0x100 in 10 bits or, scaled by 4, 0x400 in 12 bits.
    const struct {
        Format f;
        std::vector<uint16_t> words;
    } cases[] = {{Format::PHD, {0, 4}}, {Format::TR2, {0x8100}}, {Format::TR4, {0x8400}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(formatName(c.f));
        Layout layout;
        std::vector<uint8_t> d;
        std::vector<uint8_t> b = writeLevel(L, c.f, {}, &layout);
        parse(b, c.f, &d);
        const std::vector<uint8_t> &src = c.f == Format::TR4 ? d : b;
        Reader r(src, layout["frames"]);
        uint32_t n = r.u32();
        std::vector<uint16_t> w(n);
        for (auto &x : w)
            x = uint16_t(r.u16());
        // one mesh: 12 words per gen-1 keyframe, 10 otherwise; rotations after 10 or 9 words
        size_t rot = c.f == Format::PHD ? 12 + 10 : 10 + 9;
        ASSERT_GE(w.size(), rot + c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(w[rot + i], c.words[i]);
    }
}

TEST(LevelgenLayout, FloorDataWords) {
    // Starting with one word in place makes the first function land at index 1, which is what
    // finish returns.
    std::vector<uint16_t> fd = {0};
    uint16_t at = FloorDataBuilder(fd).portal(7).floorSlope(3, -2).corners(7, 0x1230).finish();
    EXPECT_EQ(at, 1);
    // The slope word holds -2 in its high byte and 3 in its low byte, giving 0xFE03. The end bit
    // 0x8000 goes on the last function's own word, 0x8007, and not on the data after it.
    EXPECT_EQ(fd, (std::vector<uint16_t>{0, 0x0001, 7, 0x0002, 0xFE03, 0x8007, 0x1230}));
    std::vector<uint16_t> t;
    FloorDataBuilder(t).trigger(3, {fdAction(0, 5), fdAction(3, 2)}).finish();
    // A trigger list has two end bits: one on the function word and one on the last action. That
    // action is 3 << 10 | 2 = 0x0C02, plus 0x8000.
    EXPECT_EQ(t, (std::vector<uint16_t>{0x8304, 0x3E00, 0x0005, 0x8C02}));
    std::vector<uint16_t> none;
    // With no functions added, the result is 0 instead of an index.
    EXPECT_EQ(FloorDataBuilder(none).finish(), 0);
}

// Broken files: truncation, chunks that do not inflate or are empty, huge counts, bad indices.
TEST(LevelgenLayout, Breakage) {
    const LevelDesc L = tinyLevel();
    std::vector<uint8_t> whole = writeLevel(L, Format::TR2);
    Breakage cut;
    cut.truncateAt = 1000;
    std::vector<uint8_t> part = writeLevel(L, Format::TR2, cut);
    ASSERT_EQ(part.size(), 1000u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));

    for (char chunk : {'A', 'C', 'D'}) {
        SCOPED_TRACE(chunk);
        Breakage brk;
        brk.badChunk = chunk;
        std::vector<uint8_t> b = writeLevel(L, Format::TR4, brk);
        // Offset 10 is the first chunk, behind the version word and three page counts.
        Reader r(b, 10);
        for (char c = 'A'; c <= 'D'; ++c) {
            uint32_t raw = r.u32(), packed = r.u32();
            int rc = 0;
            inflateAll(&b[r.p], packed, raw, &rc);
            // Exactly the named chunk must fail. The others still inflating shows that the damage
            // leaves the sizes, and so the walk, intact.
            EXPECT_EQ(rc == Z_OK, c != chunk);
            r.skip(packed);
        }
    }
    Breakage empty;
    empty.emptyChunk = 'D';
    std::vector<uint8_t> e = writeLevel(L, Format::TR4, empty);
    Layout layout;
    writeLevel(L, Format::TR4, empty, &layout);
    Reader er(e, layout["chunkD"]);
    er.u32();
    EXPECT_EQ(er.u32(), 0u);
    // An empty chunk is just its two size words, so the sound bytes start 8 bytes later.
    EXPECT_EQ(layout["sound"], layout["chunkD"] + 8);

    Breakage huge;
    huge.hugeCount = "items";
    Layout hl;
    std::vector<uint8_t> h = writeLevel(L, Format::PHD, huge, &hl);
    Reader hr(h, hl["items"]);
    EXPECT_EQ(hr.u32(), 0xFFFFFFF0u);

    Breakage badIdx;
    badIdx.badIndices = bad::ItemRoom | bad::StartingMesh;
    Layout bl;
    std::vector<uint8_t> bi = writeLevel(L, Format::TR2, badIdx, &bl);
    // Passes the count word and the first item's type to reach its room. Any index at or above the
    // table's size counts as bad, so the exact value is left open.
    Reader ir(bi, bl["items"] + 4 + 2);
    EXPECT_GE(ir.u16(), L.rooms.size());
    // The starting mesh is at byte 6 of a movable record, again behind the count word.
    Reader mr(bi, bl["movables"] + 4 + 6);
    EXPECT_GE(mr.u16(), L.meshes.size());
}
