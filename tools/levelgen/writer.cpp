// Level writer: serialises a LevelDesc in the layouts of the five generations, and the broken
// variants asked for by a Breakage.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "levelgen/levelgen.h"
#include "levelgen/palette.h"

namespace levelgen {
namespace {

// Turns a level description into the bytes of one level file, optionally with deliberate faults,
// and records where each table starts. writeLevel drives everything: it pads the texture pages,
// writes header and pages, then calls the table writers in the fixed order the chosen generation
// needs, since the tables have no directory and a reader finds each by reading past the one
// before. Helpers append to a growing byte buffer and share a context holding generation, fault
// settings and offset map. Frame data must be laid out before the animation tables, which store
// offsets into it. Generation 4 builds its tables separately and compresses them; the others write
// them plainly.
struct Out {
    std::vector<uint8_t> b;
    size_t size() const { return b.size(); }
    // Integer writers take a uint32_t and keep just the low bytes, so signed values go in as their
    // two's complement pattern: -1 through u16 becomes FF FF. Bytes go out low first whatever the
    // host's order.
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    // The float's bit pattern is copied into an integer so that u32 fixes the byte order; a
    // pointer cast would break the aliasing rules.
    void f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void bytes(const void *p, size_t n) {
        const uint8_t *s = static_cast<const uint8_t *>(p);
        b.insert(b.end(), s, s + n);
    }
    void bytes(const std::vector<uint8_t> &v) { b.insert(b.end(), v.begin(), v.end()); }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

// Writing context: generation, layout switches and the breakage to apply.
struct Ctx {
    Format format;
    int gen;
    // Held by reference, so the Breakage passed to writeLevel must outlive each context and its
    // copies.
    const Breakage &brk;
    Layout *layout;
    size_t layoutBase = 0; // gen 4: offsets inside chunk D

    // Call this before writing the table's count, so the recorded offset points at the count and
    // not at the first entry. With no layout requested it does nothing.
    void mark(const std::string &name, const Out &o) const {
        if (layout) (*layout)[name] = o.size() - layoutBase;
    }
    // badIndices is a bit mask, so several index faults can be active in one file.
    bool bad(uint32_t bit) const { return (brk.badIndices & bit) != 0; }
    // Just the count field is falsified; callers still write the real entries after it, so
    // everything behind the table keeps its true position in the file.
    uint32_t count32(const char *table, size_t n) const {
        return brk.hugeCount == table ? brk.hugeCountValue : uint32_t(n);
    }
    // Counts inside a room or mesh are u16; only the first room takes the huge value.
    uint32_t count16(const char *table, size_t n, bool first) const {
        // The huge value is cut to its low 16 bits here because u16 would drop the rest anyway:
        // 0x12345 is stored as 0x2345.
        return (first && brk.hugeCount == table) ? (brk.hugeCountValue & 0xFFFF) : uint32_t(n);
    }
};

// ---------------------------------------------------------------------------------------------
// Frames: keyframes of all animations, then the rest poses of movables without animations.

struct FrameLayout {
    // One pool for all keyframes; it becomes the "frames" table unchanged, so offsets into it are
    // final once layoutFrames returns.
    std::vector<uint16_t> words;
    std::vector<uint32_t> animOffset; // bytes
    // A single byte in the file, so a keyframe must stay within 255 words for the stored stride to
    // be right.
    std::vector<uint8_t> animSize;    // words per keyframe
    // Parallel to the level's movables: entry i belongs to movable i.
    std::vector<uint32_t> movableOffset;
};

// Despite the name this wraps instead of limiting: 1024 becomes 0 and 1030 becomes 6. That suits
// angles, where 1024 steps make a full turn.
uint16_t clamp10(uint16_t a) { return a & 1023; }

// Builds one keyframe: six box words, three offset words, then the rotations. Generation 1 adds a
// rotation count and spends two words on each rotation, so 15 rotations give 10 + 30 = 40 words.
// Later generations use one or two words per rotation, so the length depends on the angles.
std::vector<uint16_t> keyframeWords(const Keyframe &k, int gen) {
    std::vector<uint16_t> w;
    for (int i = 0; i < 6; ++i)
        w.push_back(uint16_t(k.bbox[i]));
    w.push_back(uint16_t(k.offset.x));
    w.push_back(uint16_t(k.offset.y));
    w.push_back(uint16_t(k.offset.z));
    if (gen == 1) {
        w.push_back(uint16_t(k.rotations.size()));
        for (const Rotation &r : k.rotations) {
            // r = w1 * 65536 + w0: y in bits 10-19, x in bits 20-29, z in bits 0-9
            uint32_t v = (uint32_t(clamp10(r.y)) << 10) | (uint32_t(clamp10(r.x)) << 20) | clamp10(r.z);
            // Low word first, high word second: x = 256 with y = z = 0 gives v = 0x10000000,
            // stored as 0x0000 then 0x1000.
            w.push_back(uint16_t(v & 0xFFFF));
            w.push_back(uint16_t(v >> 16));
        }
        return w;
    }
    for (const Rotation &r : k.rotations) {
        uint16_t x = clamp10(r.x), y = clamp10(r.y), z = clamp10(r.z);
        int nonZero = (x != 0) + (y != 0) + (z != 0);
        if (nonZero <= 1) { // one axis (or none): the short form
            // The top two bits name the axis: 1 for x, 2 for y, 3 for z. A rotation with no angle
            // at all falls to z with angle 0 and is stored as 0xC000, never as 0, which would read
            // as the start of a two-word rotation.
            uint16_t axis = x ? 1 : (y ? 2 : 3);
            uint16_t a = x ? x : (y ? y : z);
            if (gen >= 4) a = uint16_t((a * 4) & 0xFFF); // 4096 steps per turn there
            // A quarter turn about y (256) is stored as 0x8100 before generation 4 and as 0x8400
            // from it on, where the angle is multiplied by 4.
            w.push_back(uint16_t(axis << 14 | a));
        } else {
            // The two-word form is recognised by clear top bits, which ten-bit angles guarantee: x
            // << 4 is at most 16368, below 0x4000. y is split across the words, its upper four
            // bits here and its lower six in the next. For x = 256, y = 128, z = 64 the words are
            // 0x1002 and 0x0040.
            w.push_back(uint16_t((x << 4) | (y >> 6)));
            w.push_back(uint16_t(((y & 63) << 10) | z));
        }
    }
    return w;
}

// Fills the shared word pool: first a block per animation, then single poses for movables that
// have no valid animation. The order matters because each offset is taken from the pool's size at
// the moment its block is appended.
FrameLayout layoutFrames(const LevelDesc &L, Ctx &c) {
    FrameLayout f;
    // Version-32 loaders count keyframes with a fixed stride of 40 words: pad each animation's
    // block to 40 words per keyframe so their count comes out right (drawing uses the real stride).
    bool pad40 = c.format == Format::PHD || c.format == Format::TUB;
    for (const Animation &a : L.animations) {
        std::vector<std::vector<uint16_t>> ks;
        size_t stride = 0;
        // Two passes are needed: the stride is the longest keyframe of the animation, known only
        // after all have been encoded.
        for (const Keyframe &k : a.keyframes) {
            ks.push_back(keyframeWords(k, c.gen));
            stride = std::max(stride, ks.back().size());
        }
        // Offsets count bytes while the pool counts words, hence the factor of 2.
        f.animOffset.push_back(uint32_t(f.words.size() * 2));
        f.animSize.push_back(uint8_t(stride));
        for (auto &k : ks) {
            // Shorter keyframes are filled with zero words so that keyframe n always starts at n
            // times the stride.
            k.resize(stride, 0);
            f.words.insert(f.words.end(), k.begin(), k.end());
        }
        // The padding goes after the whole block, not between keyframes. With a stride of 34 and
        // 10 keyframes, 60 zero words bring the block to 400, which is 10 times 40.
        if (pad40 && stride < 40) f.words.resize(f.words.size() + (40 - stride) * ks.size(), 0);
    }
    for (const Movable &m : L.movables) {
        // A movable with a valid animation shares that animation's first keyframe. A negative or
        // too large index gets its own pose appended instead, so an offset is pushed for every
        // movable.
        if (m.animation >= 0 && size_t(m.animation) < L.animations.size()) {
            f.movableOffset.push_back(f.animOffset[m.animation]);
        } else {
            f.movableOffset.push_back(uint32_t(f.words.size() * 2));
            std::vector<uint16_t> k = keyframeWords(m.pose, c.gen);
            f.words.insert(f.words.end(), k.begin(), k.end());
        }
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// Meshes

void writeFace(Out &o, const Face &f, int corners, bool effects, uint16_t vertexLimit, const Ctx &c,
               bool corrupt) {
    // The corrupt flag limits the damage to the face the caller picks, while the bad bits choose
    // the kind. A bad vertex index applies to all corners and lies 100 past the vertex count of
    // the mesh, room or layer.
    for (int i = 0; i < corners; ++i)
        o.u16(corrupt && c.bad(bad::FaceVertex) ? vertexLimit + 100 : f.v[i]);
    o.u16(corrupt && c.bad(bad::FaceTexture) ? 0x7FF0 : f.texture);
    if (effects) o.u16(f.effects);
}

// Writes one mesh record of variable length. `first` marks the level's first mesh, the only one
// that takes the huge vertex count or a corrupted face.
void writeMesh(Out &o, const Mesh &m, const Ctx &c, bool first) {
    o.u16(uint16_t(m.centre.x));
    o.u16(uint16_t(m.centre.y));
    o.u16(uint16_t(m.centre.z));
    o.u32(uint32_t(m.radius));
    o.u16(c.count16("meshvertices", m.vertices.size(), first));
    for (const Vec3s &v : m.vertices) {
        o.u16(uint16_t(v.x));
        o.u16(uint16_t(v.y));
        o.u16(uint16_t(v.z));
    }
    // The sign of the count tells the reader what follows: positive for normals of three words,
    // negative for light values of one word. Eight lights are announced as -8, stored as 0xFFF8.
    // If a mesh has both, the normals win and the lights are dropped.
    if (!m.normals.empty()) {
        o.u16(uint16_t(m.normals.size()));
        for (const Vec3s &v : m.normals) {
            o.u16(uint16_t(v.x));
            o.u16(uint16_t(v.y));
            o.u16(uint16_t(v.z));
        }
    } else {
        o.u16(uint16_t(-int(m.lights.size())));
        for (int16_t l : m.lights)
            o.u16(uint16_t(l));
    }
    // From generation 4 each mesh face carries an extra effects word, and the two lists of
    // coloured faces are gone.
    bool fx = c.gen >= 4;
    uint16_t nv = uint16_t(m.vertices.size());
    o.u16(uint16_t(m.texturedRects.size()));
    for (size_t i = 0; i < m.texturedRects.size(); ++i)
        writeFace(o, m.texturedRects[i], 4, fx, nv, c, first && i == 0);
    o.u16(uint16_t(m.texturedTris.size()));
    for (size_t i = 0; i < m.texturedTris.size(); ++i)
        writeFace(o, m.texturedTris[i], 3, fx, nv, c, first && i == 0);
    if (c.gen <= 3) {
        o.u16(uint16_t(m.colouredRects.size()));
        for (const Face &f : m.colouredRects)
            writeFace(o, f, 4, false, nv, c, false);
        o.u16(uint16_t(m.colouredTris.size()));
        for (const Face &f : m.colouredTris)
            writeFace(o, f, 3, false, nv, c, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Rooms of generations 1-4

// The room's geometry with its extra layers merged (indices offset).
struct MergedGeometry {
    std::vector<RoomVertex> vertices;
    std::vector<Face> rectangles, triangles;
};

// Generations 1 to 4 have a single vertex list per room, so extra layers are appended to it. A
// layer's face indices count from its own first vertex and must be shifted: if 10 vertices are
// already present, index 2 becomes 12.
MergedGeometry merge(const Room &r) {
    MergedGeometry g{r.vertices, r.rectangles, r.triangles};
    for (const RoomLayer &l : r.extraLayers) {
        uint16_t base = uint16_t(g.vertices.size());
        // Appending keeps the room's own vertices at the front, so their indices, including those
        // used by the room's sprites, stay valid.
        g.vertices.insert(g.vertices.end(), l.vertices.begin(), l.vertices.end());
        for (Face f : l.rectangles) {
            for (uint16_t &v : f.v)
                v = uint16_t(v + base);
            g.rectangles.push_back(f);
        }
        for (Face f : l.triangles) {
            // Triangles use three corners and writeFace writes no more than that, so the fourth
            // index is left as it was.
            for (int i = 0; i < 3; ++i)
                f.v[i] = uint16_t(f.v[i] + base);
            g.triangles.push_back(f);
        }
    }
    return g;
}

// Grey intensity word: 0 is full light, 8191 dark.
int16_t greyWord(uint32_t rgb) {
    // Colours are packed with red in the lowest byte.
    int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
    // The weights add up to 100, so white stays exactly 255 and the result becomes 0. A mid grey
    // of 128 gives 8191 - 4111 = 4080.
    int grey = (r * 30 + g * 59 + b * 11) / 100;
    return int16_t(8191 - grey * 8191 / 255);
}

// 5:5:5 colour word; room vertices keep red in the high bits, statics in the low bits.
uint16_t word555(uint32_t rgb, bool redHigh) {
    // Each channel keeps its upper five bits. Pure red (0x0000FF) becomes 31, stored as 0x7C00
    // with red high and as 0x001F with red low.
    uint16_t r = (rgb & 255) >> 3, g = ((rgb >> 8) & 255) >> 3, b = ((rgb >> 16) & 255) >> 3;
    return redHigh ? uint16_t(r << 10 | g << 5 | b) : uint16_t(b << 10 | g << 5 | r);
}

// The grid size decides how many sectors are written, not the list. A list that is too short is
// filled up with default sectors, so the data behind it stays in step.
Sector sectorAt(const Room &r, size_t i) { return i < r.sectors.size() ? r.sectors[i] : Sector{}; }

void writeSector(Out &o, const Sector &s, const Ctx &c, size_t fdCount) {
    // With this fault every sector of every room points 50 words past the end of the floor data.
    o.u16(c.bad(bad::FloorDataIndex) ? uint16_t(fdCount + 50) : s.floorDataIndex);
    o.u16(s.boxIndex);
    o.u8(s.roomBelow);
    o.u8(uint8_t(s.floor));
    o.u8(s.roomAbove);
    o.u8(uint8_t(s.ceiling));
}

void writePortal(Out &o, const Portal &p) {
    o.u16(p.adjoiningRoom);
    for (int16_t v : p.normal)
        o.u16(uint16_t(v));
    for (int16_t v : p.vertices)
        o.u16(uint16_t(v));
}

void writeStatic(Out &o, const RoomStatic &s, const Ctx &c) {
    uint16_t i1 = s.intensity1;
    // A colour given as RGB is converted to what the generation stores: a grey intensity up to
    // generation 2, a 5:5:5 word after it. Otherwise the stored intensity passes through
    // unchanged.
    if (s.fromRgb) i1 = c.gen <= 2 ? uint16_t(greyWord(s.rgb)) : word555(s.rgb, false);
    o.u32(uint32_t(s.x));
    o.u32(uint32_t(s.y));
    o.u32(uint32_t(s.z));
    o.u16(s.rotation);
    o.u16(i1);
    if (c.gen >= 2) o.u16(s.intensity2);
    o.u16(c.bad(bad::StaticMeshId) ? uint16_t(0xFFF0) : s.meshId);
}

// Writes one room for generations 1 to 4. The geometry part is preceded by its length in words,
// which is patched in afterwards; portals, sectors, lights and statics follow outside that length.
void writeRoom(Out &o, const Room &r, const Ctx &c, bool first, size_t fdCount, size_t spriteCount) {
    MergedGeometry g = merge(r);
    o.u32(uint32_t(r.x));
    o.u32(uint32_t(r.z));
    o.u32(uint32_t(r.yBottom));
    o.u32(uint32_t(r.yTop));
    // The position is kept as an index, not a pointer, because the buffer may move in memory as it
    // grows.
    size_t dataCountPos = o.size();
    o.u32(0);
    size_t dataStart = o.size();
    uint16_t nv = uint16_t(g.vertices.size());
    o.u16(c.count16("vertices", g.vertices.size(), first));
    for (const RoomVertex &v : g.vertices) {
        int16_t l1 = v.lighting1, l2 = v.lighting2;
        if (v.fromRgb) {
            l1 = greyWord(v.rgb);
            // Generation 2 repeats the grey value as its second light, while generations 3 and 4
            // need a 5:5:5 colour there. Generation 1 has no such field and skips it below.
            l2 = c.gen == 2 ? l1 : int16_t(word555(v.rgb, true));
        }
        o.u16(uint16_t(v.x));
        o.u16(uint16_t(v.y));
        o.u16(uint16_t(v.z));
        o.u16(uint16_t(l1));
        if (c.gen >= 2) {
            o.u16(v.attributes);
            o.u16(uint16_t(l2));
        }
    }
    o.u16(c.count16("rectangles", g.rectangles.size(), first));
    for (size_t i = 0; i < g.rectangles.size(); ++i)
        writeFace(o, g.rectangles[i], 4, false, nv, c, first && i == 0);
    o.u16(c.count16("triangles", g.triangles.size(), first));
    for (size_t i = 0; i < g.triangles.size(); ++i)
        writeFace(o, g.triangles[i], 3, false, nv, c, first && i == 0);
    o.u16(uint16_t(r.sprites.size()));
    for (const RoomSprite &s : r.sprites) {
        o.u16(s.vertex);
        o.u16(c.bad(bad::SpriteTexture) ? uint16_t(spriteCount + 7) : s.texture);
    }
    // The data word count covers the geometry, as in the original files.
    uint32_t words = uint32_t((o.size() - dataStart) / 2);
    // The length comes from the bytes really written, so it stays correct even when a count inside
    // the block has been falsified.
    for (int i = 0; i < 4; ++i)
        o.b[dataCountPos + i] = uint8_t(words >> (8 * i));

    o.u16(c.count16("portals", r.portals.size(), first));
    for (const Portal &p : r.portals)
        writePortal(o, p);
    o.u16(r.numZ);
    o.u16(r.numX);
    // Both grid dimensions, just written as the last four bytes, are overwritten with 65535. The
    // loop below still writes the real grid.
    if (first && c.brk.hugeCount == "sectors") {
        // numZ x numX cannot be made huge without changing the grid; use the largest grid.
        o.b[o.size() - 4] = o.b[o.size() - 3] = o.b[o.size() - 2] = o.b[o.size() - 1] = 0xFF;
    }
    for (size_t i = 0; i < size_t(r.numZ) * r.numX; ++i)
        writeSector(o, sectorAt(r, i), c, fdCount);
    // The number of ambient words differs by generation: one, three for generation 2, two for
    // generations 3 and 4. A wrong number would shift everything after it.
    int ambientWords = c.gen == 1 ? 1 : (c.gen == 2 ? 3 : 2);
    for (int i = 0; i < ambientWords; ++i)
        o.u16(uint16_t(r.ambient[i]));
    o.u16(c.count16("lights", r.lights.size(), first));
    for (const RoomLight &l : r.lights) {
        o.u32(uint32_t(l.x));
        o.u32(uint32_t(l.y));
        o.u32(uint32_t(l.z));
        // Light records change in size as well as content: 18 bytes in generation 1, 24 in
        // generations 2 and 3, and byte colours followed by floats in generation 4.
        if (c.gen == 1) {
            o.u16(l.intensity1);
            o.u32(l.fade1);
        } else if (c.gen <= 3) {
            o.u16(l.intensity1);
            o.u16(l.intensity2);
            o.u32(l.fade1);
            o.u32(l.fade2);
        } else {
            o.u8(l.r);
            o.u8(l.g);
            o.u8(l.b);
            o.u8(l.type);
            o.u8(0);
            // Reduces a 13-bit intensity to one byte: 8191 >> 5 is 255.
            o.u8(uint8_t(l.intensity1 >> 5));
            for (float f : l.f)
                o.f32(f);
        }
    }
    o.u16(c.count16("statics", r.statics.size(), first));
    for (const RoomStatic &s : r.statics)
        writeStatic(o, s, c);
    o.u16(uint16_t(r.alternateRoom));
    o.u16(r.flags);
    if (c.gen >= 3) o.bytes(r.trailing, 3);
}

// ---------------------------------------------------------------------------------------------
// Rooms of generation 5 ("XELA" blocks)

void writeRoomTRC(Out &o, const Room &r, const Ctx &c, bool first, size_t fdCount) {
    // The room's own geometry becomes layer 0, ahead of the extra layers. Unlike in merge, layers
    // stay separate, so face indices keep counting from their own layer's first vertex.
    std::vector<RoomLayer> layers;
    layers.push_back(RoomLayer{r.vertices, r.rectangles, r.triangles});
    layers.insert(layers.end(), r.extraLayers.begin(), r.extraLayers.end());
    size_t rects = 0, tris = 0;
    for (const RoomLayer &l : layers) {
        rects += l.rectangles.size();
        tris += l.triangles.size();
    }
    size_t start = o.size();
    o.bytes("XELA", 4);
    size_t sizePos = o.size();
    o.u32(0); // data size, patched below
    Out h;    // header words from offset 8 to 216
    h.zeros(208);
    // Offsets in these helpers count from the start of the block. The tag and size take the first
    // 8 bytes and are not part of h, hence the - 8; offset 48 lands at h.b[40]. Fields not set
    // stay zero.
    auto put16 = [&](size_t off, uint32_t v) {
        h.b[off - 8] = uint8_t(v);
        h.b[off - 7] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h.b[off - 8 + i] = uint8_t(v >> (8 * i));
    };
    auto putf = [&](size_t off, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(off, v);
    };
    put16(48, r.numZ);
    put16(50, r.numX);
    put32(52, r.trcColour);
    put16(56, c.count16("lights", r.lights.size(), first));
    put16(58, c.count16("statics", r.statics.size(), first));
    put16(86, r.trcHeaderWord);
    putf(108, float(r.x));
    put32(112, uint32_t(r.yBottom));
    putf(116, float(r.z));
    // count16 serves only to detect the fault here. It would cut the value to 16 bits, but this
    // field has 32, so the full huge value is written when the result differs from the real total.
    put32(144, c.count16("triangles", tris, first) == tris ? uint32_t(tris) : c.brk.hugeCountValue);
    put32(148, c.count16("rectangles", rects, first) == rects ? uint32_t(rects) : c.brk.hugeCountValue);
    // The light count appears a second time, and this copy keeps the real number even when the one
    // at offset 56 is falsified.
    put32(160, uint32_t(r.lights.size()));
    put32(164, r.trcFogBulbs);
    put32(176, (first && c.brk.hugeCount == "layers") ? c.brk.hugeCountValue : uint32_t(layers.size()));
    put32(196, r.trcHeaderLong);
    o.bytes(h.b);
    // body
    for (size_t i = 0; i < r.lights.size(); ++i) {
        const RoomLight &l = r.lights[i];
        Out lb;
        lb.f32(float(l.x));
        lb.f32(float(l.y));
        lb.f32(float(l.z));
        lb.f32(l.r / 255.0f);
        lb.f32(l.g / 255.0f);
        lb.f32(l.b / 255.0f);
        // Light records are 88 bytes: 24 for position and colour, then 64 zero bytes.
        lb.zeros(88 - lb.size());
        o.bytes(lb.b);
    }
    // Fog bulbs exist only as a count; each gets a blank record of 36 bytes.
    o.zeros(size_t(r.trcFogBulbs) * 36);
    for (size_t i = 0; i < size_t(r.numZ) * r.numX; ++i)
        writeSector(o, sectorAt(r, i), c, fdCount);
    o.u16(c.count16("portals", r.portals.size(), first));
    for (const Portal &p : r.portals)
        writePortal(o, p);
    o.u16(0xCDCD); // the two skipped bytes
    for (const RoomStatic &s : r.statics)
        writeStatic(o, s, c);
    // The body is grouped by kind, not by layer: all layer headers of 56 bytes, then all faces,
    // then all vertices. The three loops must visit the layers in the same order.
    for (const RoomLayer &l : layers) {
        Out lh;
        // Comparing addresses finds layer 0, which works because the loop variable is a reference
        // into the vector.
        lh.u16(c.count16("vertices", l.vertices.size(), first && &l == &layers[0]));
        lh.u16(0);
        lh.u16(0);
        lh.u16(uint16_t(l.rectangles.size()));
        lh.u16(uint16_t(l.triangles.size()));
        lh.zeros(56 - lh.size());
        o.bytes(lh.b);
    }
    for (size_t li = 0; li < layers.size(); ++li) {
        const RoomLayer &l = layers[li];
        uint16_t nv = uint16_t(l.vertices.size());
        for (size_t i = 0; i < l.rectangles.size(); ++i)
            writeFace(o, l.rectangles[i], 4, true, nv, c, first && li == 0 && i == 0);
        for (size_t i = 0; i < l.triangles.size(); ++i)
            writeFace(o, l.triangles[i], 3, true, nv, c, first && li == 0 && i == 0);
    }
    // With the effects word a rectangle takes 12 bytes and a triangle 10, so only an odd number of
    // triangles leaves the position 2 bytes off. Three triangles make 30 bytes, and this word
    // makes them 32.
    if (tris % 2 == 1) o.u16(0); // keeps the vertices 4-byte aligned
    for (const RoomLayer &l : layers) {
        // Each vertex takes 28 bytes: position, a fixed normal of (0, -1, 0) and a colour with its
        // alpha forced to 255. The rgb value is used whether or not fromRgb is set; the lighting
        // words are ignored.
        for (const RoomVertex &v : l.vertices) {
            o.f32(float(v.x));
            o.f32(float(v.y));
            o.f32(float(v.z));
            o.f32(0.0f); // normal
            o.f32(-1.0f);
            o.f32(0.0f);
            o.u32(v.rgb | 0xFF000000u);
        }
    }
    o.zeros(r.trcTrailingBytes);
    // The size leaves out the 8 bytes of tag and size field but includes the trailing bytes, so
    // start + 8 + size is the start of the next room.
    uint32_t dataSize = uint32_t(o.size() - start - 8);
    if (first && c.brk.trcWrongRoomSize) dataSize += 16;
    for (int i = 0; i < 4; ++i)
        o.b[sizePos + i] = uint8_t(dataSize >> (8 * i));
}

// ---------------------------------------------------------------------------------------------
// Level tables shared by all generations

void writeWords16(Out &o, const Ctx &c, const char *name, const std::vector<uint16_t> &w) {
    c.mark(name, o);
    o.u32(c.count32(name, w.size()));
    for (uint16_t v : w)
        o.u16(v);
}

// Meshes go into a buffer of their own first, because the word count precedes them and the
// pointers that follow are byte offsets from the start of this data.
void writeMeshBlocks(Out &o, const LevelDesc &L, const Ctx &c) {
    Out md;
    std::vector<uint32_t> ptr;
    for (size_t i = 0; i < L.meshes.size(); ++i) {
        ptr.push_back(uint32_t(md.size()));
        writeMesh(md, L.meshes[i], c, i == 0);
        // Mesh records are made of 16-bit words, so a single zero word is always enough to reach
        // the next multiple of 4.
        if (md.size() % 4) md.u16(0); // meshes start 4-byte aligned
    }
    c.mark("meshdata", o);
    o.u32(c.count32("meshdata", md.size() / 2));
    o.bytes(md.b);
    // Only the last pointer is damaged, to 1000 bytes past the mesh data; the data itself has
    // already been written intact.
    if (c.bad(bad::MeshPointer) && !ptr.empty()) ptr.back() = uint32_t(md.size() + 1000);
    c.mark("meshpointers", o);
    o.u32(c.count32("meshpointers", ptr.size() + c.brk.extraMeshPointers));
    for (uint32_t p : ptr)
        o.u32(p);
    o.zeros(size_t(c.brk.extraMeshPointers) * 4); // all to the first mesh
}

// Writes the animation tables and those that follow them, up to the static meshes. `fl` must come
// from layoutFrames for the same level, as its arrays are indexed in step with the animations and
// movables.
void writeAnimationBlocks(Out &o, const LevelDesc &L, const Ctx &c, const FrameLayout &fl) {
    c.mark("animations", o);
    o.u32(c.count32("animations", L.animations.size()));
    size_t na = L.animations.size();
    for (size_t i = 0; i < na; ++i) {
        const Animation &a = L.animations[i];
        uint32_t off = c.bad(bad::FrameOffset) ? uint32_t(fl.words.size() * 2 + 4000) : fl.animOffset[i];
        o.u32(off);
        o.u8(a.frameRate);
        o.u8(fl.animSize[i]);
        o.u16(a.stateId);
        o.u32(uint32_t(a.speed));
        o.u32(uint32_t(a.accel));
        if (c.gen >= 4) {
            o.u32(uint32_t(a.lateralSpeed));
            o.u32(uint32_t(a.lateralAccel));
        }
        size_t k = a.keyframes.size();
        o.u16(a.frameStart);
        // The last frame is inclusive: start 10 with 5 keyframes ends at 14. An animation without
        // keyframes ends where it starts, avoiding a wrap below zero.
        o.u16(uint16_t(a.frameStart + (k ? k - 1 : 0)));
        o.u16(c.bad(bad::NextAnimation) ? uint16_t(na + 3) : a.nextAnimation);
        o.u16(a.nextFrame);
        // One fault bit damages both the state change index and the command index. The counts
        // beside them stay real, so the bad index matters for animations whose count is not zero.
        bool badSc = c.bad(bad::StateChange);
        o.u16(a.stateChangeCount);
        o.u16(badSc ? uint16_t(L.stateChanges.size() + 9) : a.stateChangeIndex);
        o.u16(a.commandCount);
        o.u16(badSc ? uint16_t(L.animCommands.size() + 9) : a.commandIndex);
    }
    c.mark("statechanges", o);
    o.u32(c.count32("statechanges", L.stateChanges.size()));
    for (const StateChange &s : L.stateChanges) {
        o.u16(s.stateId);
        o.u16(s.dispatchCount);
        o.u16(s.dispatchIndex);
    }
    c.mark("dispatches", o);
    o.u32(c.count32("dispatches", L.dispatches.size()));
    for (const AnimDispatch &d : L.dispatches) {
        o.u16(uint16_t(d.low));
        o.u16(uint16_t(d.high));
        o.u16(uint16_t(d.nextAnimation));
        o.u16(uint16_t(d.nextFrame));
    }
    writeWords16(o, c, "commands", L.animCommands);
    c.mark("meshtrees", o);
    // The count is in 32-bit words, not in tree nodes.
    o.u32(c.count32("meshtrees", L.meshTrees.size()));
    for (int32_t w : L.meshTrees)
        o.u32(uint32_t(w));
    writeWords16(o, c, "frames", fl.words);
    c.mark("movables", o);
    o.u32(c.count32("movables", L.movables.size()));
    for (size_t i = 0; i < L.movables.size(); ++i) {
        const Movable &m = L.movables[i];
        o.u32(m.objectId);
        o.u16(m.meshCount);
        o.u16(c.bad(bad::StartingMesh) ? uint16_t(L.meshes.size() + 5) : m.startingMesh);
        o.u32(c.bad(bad::MeshTree) ? uint32_t(L.meshTrees.size() + 40) : m.meshTreeIndex);
        // The frame offset fault covers movables as well as animations: both point 4000 bytes past
        // the end of the frame data.
        o.u32(c.bad(bad::FrameOffset) ? uint32_t(fl.words.size() * 2 + 4000) : fl.movableOffset[i]);
        // 0xFFFF marks a movable without an animation; its pose is the one layoutFrames appended.
        o.u16(m.animation < 0 ? 0xFFFF : uint16_t(m.animation));
        if (c.gen == 5) o.u16(0);
    }
    c.mark("staticmeshes", o);
    o.u32(c.count32("staticmeshes", L.staticMeshes.size()));
    for (const StaticMesh &s : L.staticMeshes) {
        o.u32(s.id);
        // The same fault bit also changes the mesh id of every room static, so both sides of the
        // link are broken at once.
        o.u16(c.bad(bad::StaticMeshId) ? uint16_t(L.meshes.size() + 11) : s.mesh);
        for (int16_t v : s.box)
            o.u16(uint16_t(v));
        o.u16(s.flags);
    }
}

// Records grow with the generation: 20 bytes up to 3, then a flags word and the extra values from
// 4, and two more zero bytes in 5.
void writeObjectTextures(Out &o, const LevelDesc &L, const Ctx &c) {
    c.mark("objecttextures", o);
    o.u32(c.count32("objecttextures", L.textureRects.size()));
    for (const TextureRect &t : L.textureRects) {
        o.u16(t.attribute);
        o.u16(t.tile);
        if (c.gen >= 4) o.u16(t.newFlags);
        for (const Corner &k : t.corners) {
            o.u8(k.xCoordinate);
            o.u8(k.xPixel);
            o.u8(k.yCoordinate);
            o.u8(k.yPixel);
        }
        if (c.gen >= 4)
            for (uint32_t w : t.extra)
                o.u32(w);
        if (c.gen == 5) o.u16(0);
    }
}

void writeSprites(Out &o, const LevelDesc &L, const Ctx &c) {
    c.mark("spritetextures", o);
    o.u32(c.count32("spritetextures", L.spriteTextures.size()));
    for (const SpriteTexture &s : L.spriteTextures) {
        o.u16(s.tile);
        o.u8(s.x);
        o.u8(s.y);
        o.u16(s.width);
        o.u16(s.height);
        o.u16(uint16_t(s.left));
        o.u16(uint16_t(s.top));
        o.u16(uint16_t(s.right));
        o.u16(uint16_t(s.bottom));
    }
    c.mark("spritesequences", o);
    o.u32(c.count32("spritesequences", L.spriteSequences.size()));
    for (const SpriteSequence &s : L.spriteSequences) {
        o.u32(uint32_t(s.objectId));
        o.u16(uint16_t(s.negativeLength));
        // The sprite fault acts here and on the sprites placed in rooms of generations 1 to 4,
        // each time with an index past the sprite table.
        o.u16(c.bad(bad::SpriteTexture) ? uint16_t(L.spriteTextures.size() + 3) : uint16_t(s.firstTexture));
    }
}

// Cameras, sound sources, boxes, overlaps and zones: zero records the loaders skip.
void writeSkipped(Out &o, const LevelDesc &L, const Ctx &c) {
    const SkippedCounts &s = L.skipped;
    c.mark("cameras", o);
    o.u32(s.cameras);
    o.zeros(size_t(s.cameras) * 16);
    if (c.gen >= 4) {
        c.mark("flybycameras", o);
        o.u32(s.flybyCameras);
        o.zeros(size_t(s.flybyCameras) * 40);
    }
    c.mark("soundsources", o);
    o.u32(s.soundSources);
    o.zeros(size_t(s.soundSources) * 16);
    c.mark("boxes", o);
    o.u32(s.boxes);
    // Record sizes must be exact even though the contents are blank, because the reader steps over
    // them by count times size.
    o.zeros(size_t(s.boxes) * (c.gen == 1 ? 20 : 8));
    c.mark("overlaps", o);
    o.u32(s.overlaps);
    o.zeros(size_t(s.overlaps) * 2);
    c.mark("zones", o);
    // Zones have no count of their own; their size follows from the number of boxes. Three boxes
    // in generation 2 give 24 bytes of boxes and 60 of zones.
    o.zeros(size_t(s.boxes) * (c.gen == 1 ? 12 : 20));
}

// Flattens the ranges into words: the number of ranges, then for each its length minus one and its
// textures. The ranges {4, 5, 6} and {9, 10} become 2, 2, 4, 5, 6, 1, 9, 10. Without ranges the
// result is empty, so the table is just a zero count.
std::vector<uint16_t> animatedWords(const LevelDesc &L, const Ctx &c) {
    std::vector<uint16_t> w;
    if (L.animatedRanges.empty()) return w;
    w.push_back(uint16_t(L.animatedRanges.size()));
    for (const auto &r : L.animatedRanges) {
        w.push_back(uint16_t(r.empty() ? 0 : r.size() - 1));
        for (uint16_t t : r)
            w.push_back(c.bad(bad::AnimatedTexture) ? uint16_t(L.textureRects.size() + t) : t);
        // A stored length of 0 means one texture, so an empty range needs a filler entry to keep
        // the following words in step.
        if (r.empty()) w.push_back(0);
    }
    return w;
}

// Item records take 22 bytes in generation 1 and 24 later, where the second intensity is added.
void writeItems(Out &o, const LevelDesc &L, const Ctx &c) {
    c.mark("items", o);
    o.u32(c.count32("items", L.items.size()));
    for (const Item &it : L.items) {
        o.u16(uint16_t(it.typeId));
        o.u16(c.bad(bad::ItemRoom) ? uint16_t(L.rooms.size() + 20) : uint16_t(it.room));
        o.u32(uint32_t(it.x));
        o.u32(uint32_t(it.y));
        o.u32(uint32_t(it.z));
        o.u16(uint16_t(it.angle));
        o.u16(uint16_t(it.intensity1));
        if (c.gen >= 2) o.u16(uint16_t(it.intensity2));
        o.u16(it.flags);
    }
}

void writeRooms(Out &o, const LevelDesc &L, const Ctx &c) {
    c.mark("rooms", o);
    // The room count is 32 bits wide in generation 5 and 16 bits before it, so the huge value is
    // cut down for the older ones.
    if (c.gen == 5)
        o.u32(c.count32("rooms", L.rooms.size()));
    else
        o.u16(c.brk.hugeCount == "rooms" ? (c.brk.hugeCountValue & 0xFFFF) : uint32_t(L.rooms.size()));
    for (size_t i = 0; i < L.rooms.size(); ++i) {
        // Rooms vary in length, so each gets its own layout entry: "room0", "room1" and so on.
        c.mark("room" + std::to_string(i), o);
        if (c.gen == 5)
            writeRoomTRC(o, L.rooms[i], c, i == 0, L.floorData.size());
        else
            writeRoom(o, L.rooms[i], c, i == 0, L.floorData.size(), L.spriteTextures.size());
    }
}

// ---------------------------------------------------------------------------------------------
// Chunks

std::vector<uint8_t> deflateBytes(const std::vector<uint8_t> &in) {
    // compressBound gives the worst case size, so the output cannot run out of room. compress2
    // then sets n to the size actually used, and the buffer is cut to it.
    uLongf n = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(n);
    if (compress2(out.data(), &n, in.data(), uLong(in.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(n);
    return out;
}

// `n` zero bytes deflated at the best level (about 1:1000), without holding them all at once.
std::vector<uint8_t> deflateZeros(uint64_t n) {
    z_stream zs;
    // Zeroed allocator fields make zlib use its default memory functions; they must be set before
    // deflateInit.
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflate failed");
    std::vector<uint8_t> zeros(1 << 20, 0), buffer(1 << 16), out;
    uint64_t left = n;
    int result = Z_OK;
    do {
        uInt take = uInt(std::min<uint64_t>(left, zeros.size()));
        left -= take;
        zs.next_in = zeros.data();
        zs.avail_in = take;
        // The flag is chosen after `left` has been reduced, so the last portion is the one sent
        // with Z_FINISH. For n = 0 the first pass is also the last and still yields a complete
        // stream.
        int flush = left ? Z_NO_FLUSH : Z_FINISH;
        // A full output buffer means zlib may hold more, so it is called again until some space is
        // left over.
        do {
            zs.next_out = buffer.data();
            zs.avail_out = uInt(buffer.size());
            result = deflate(&zs, flush);
            out.insert(out.end(), buffer.begin(), buffer.end() - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (left > 0 || result != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

// A chunk is its unpacked size, its packed size and then the packed bytes. The faults are tested
// in order: an empty chunk first, then zero pages, then damaged contents.
void writeChunk(Out &o, const Ctx &c, char name, const std::vector<uint8_t> &raw) {
    c.mark(std::string("chunk") + name, o);
    if (c.brk.emptyChunk == name || (c.brk.zeroPages && name == 'B')) {
        // Claims an unpacked size but holds no data. With zeroPages set, B claims 131072 bytes per
        // page, which is 256 x 256 texels of two bytes; otherwise the declared size is used, or
        // the real one if none is given.
        uint32_t claimed = c.brk.zeroPages && name == 'B' ? c.brk.zeroPages * 131072u
                           : c.brk.emptyChunkDeclared     ? c.brk.emptyChunkDeclared
                                                          : uint32_t(raw.size());
        o.u32(claimed);
        o.u32(0);
        return;
    }
    if (c.brk.zeroPages && name == 'A') {
        // A holds four bytes per texel, so 262144 per page, and here the data really unpacks to
        // the claimed size.
        std::vector<uint8_t> z = deflateZeros(uint64_t(c.brk.zeroPages) * 262144u);
        o.u32(c.brk.zeroPages * 262144u);
        o.u32(uint32_t(z.size()));
        o.bytes(z);
        return;
    }
    std::vector<uint8_t> z = deflateBytes(raw);
    if (c.brk.badChunk == name) {
        // No zlib header and no sync marker (00 00 FF FF) anywhere: inflate and inflateSync fail.
        std::fill(z.begin(), z.end(), uint8_t(0xA5));
    }
    // Both sizes are real even for a damaged chunk, so the chunks after it can still be found.
    o.u32(uint32_t(raw.size()));
    o.u32(uint32_t(z.size()));
    o.bytes(z);
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> writeLevel(const LevelDesc &L, Format format, const Breakage &brk, Layout *layout) {
    if (layout) layout->clear();
    Ctx c{format, generationOf(format), brk, layout};
    Out o;
    // Copied because the level is const and the pages are padded below.
    std::vector<Page> pages = L.pages;
    // This format has no version word in front, so the page count itself identifies it and must be
    // 38. Fewer pages are filled up with blank ones and extra pages are dropped.
    if (format == Format::PHD38) pages.resize(38); // the first word is the page count
    for (Page &p : pages)
        p.rgba.resize(256 * 256 * 4, 0); // a short page reads as transparent
    uint32_t pageCount = c.count32("pages", pages.size());

    if (c.gen <= 3) {
        Palette pal = buildPalette(pages);
        if (format != Format::PHD38) o.u32(versionWord(format));
        if (c.gen >= 2) {
            c.mark("palette", o);
            o.bytes(pal.rgb6);
            c.mark("palette16", o);
            for (int i = 0; i < 256; ++i) {
                // Widens the 6-bit palette to 8 bits per channel: 63 becomes 252. The fourth byte
                // is unused.
                o.u8(pal.rgb6[i * 3] * 4u);
                o.u8(pal.rgb6[i * 3 + 1] * 4u);
                o.u8(pal.rgb6[i * 3 + 2] * 4u);
                o.u8(0);
            }
        }
        c.mark("pages", o);
        o.u32(pageCount);
        // All 8-bit pages come first and then all 16-bit pages; the single count above covers both
        // sets.
        for (const Page &p : pages)
            o.bytes(quantisePage(pal, p));
        if (c.gen >= 2)
            for (const Page &p : pages)
                o.bytes(page16(p));
        o.u32(0); // unused word
        // Must precede writeAnimationBlocks, which needs the finished offsets and strides.
        FrameLayout fl = layoutFrames(L, c);
        writeRooms(o, L, c);
        writeWords16(o, c, "floordata", L.floorData);
        writeMeshBlocks(o, L, c);
        writeAnimationBlocks(o, L, c, fl);
        // Object textures sit before the sprites in generations 1 and 2, but after the animated
        // textures in generation 3.
        if (c.gen <= 2) writeObjectTextures(o, L, c);
        writeSprites(o, L, c);
        // The generation 1 palette has two possible places: here for TUB, after the light map for
        // the other formats.
        if (format == Format::TUB) {
            c.mark("palette", o);
            o.bytes(pal.rgb6);
        }
        writeSkipped(o, L, c);
        writeWords16(o, c, "animatedtextures", animatedWords(L, c));
        if (c.gen == 3) writeObjectTextures(o, L, c);
        writeItems(o, L, c);
        if (c.gen == 1) {
            c.mark("lightmap", o);
            // Produces each value from 0 to 255 in a run of 32 bytes: bytes 0 to 31 are 0, bytes
            // 8160 to 8191 are 255.
            for (int i = 0; i < 8192; ++i)
                o.u8(uint8_t(i >> 5));
            if (format != Format::TUB) {
                c.mark("palette", o);
                o.bytes(pal.rgb6);
            }
        }
    } else {
        o.u32(versionWord(format));
        o.u16(uint16_t(pages.size())); // room pages
        o.u16(0);                      // object pages
        o.u16(0);                      // bump-map pages
        std::vector<uint8_t> a, b16, fontSky;
        a.reserve(pages.size() * 262144);
        for (const Page &p : pages) {
            for (size_t i = 0; i < 65536; ++i) {
                const uint8_t *t = &p.rgba[i * 4];
                // The 32-bit pages store blue first, so red and blue swap places while green and
                // alpha stay.
                a.push_back(t[2]);
                a.push_back(t[1]);
                a.push_back(t[0]);
                a.push_back(t[3]);
            }
            std::vector<uint8_t> p16 = page16(p);
            b16.insert(b16.end(), p16.begin(), p16.end());
        }
        if (brk.hugeCount == "pages")
            b16.resize(b16.size() + 131072 * 4, 0); // B claims more pages than A holds
        fontSky.assign(2 * 65536 * 4, 0);           // font and sky pages: unused, blank
        // Alpha is the fourth byte of each texel, so the two blank pages are opaque black.
        for (size_t i = 0; i < fontSky.size(); i += 4)
            fontSky[i + 3] = 255;
        writeChunk(o, c, 'A', a);
        writeChunk(o, c, 'B', b16);
        writeChunk(o, c, 'C', fontSky);
        Out d;
        // The copy shares the caller's layout map. In generation 4 the entries for tables are
        // therefore offsets into the unpacked chunk D, while the chunk entries are offsets in the
        // file.
        Ctx dc = c;
        if (c.gen == 4) {
            d.u32(0); // skipped word
        } else {
            // Generation 5 does not compress its tables. Taking over the bytes written so far
            // makes d.size() the true file position, so the recorded offsets need no correction.
            d = std::move(o);
            d.zeros(32 + 12);
        }
        if (c.gen == 4 && layout) dc.layoutBase = 0;
        FrameLayout fl = layoutFrames(L, dc);
        writeRooms(d, L, dc);
        writeWords16(d, dc, "floordata", L.floorData);
        writeMeshBlocks(d, L, dc);
        writeAnimationBlocks(d, L, dc, fl);
        // The length is passed explicitly because the markers contain zero bytes, which would end
        // an ordinary string.
        d.bytes(c.gen == 4 ? "SPR" : "SPR\0", c.gen == 4 ? 3 : 4);
        writeSprites(d, L, dc);
        writeSkipped(d, L, dc);
        writeWords16(d, dc, "animatedtextures", animatedWords(L, dc));
        if (c.gen == 4)
            d.bytes("\0TEX", 4);
        else
            d.bytes("\0TEX\0", 5);
        writeObjectTextures(d, L, dc);
        writeItems(d, L, dc);
        if (c.gen == 4) {
            // Uses `c` and `o`, so "chunkD" is recorded as a file position and the chunk faults
            // apply to the tables too.
            writeChunk(o, c, 'D', d.b);
        } else {
            o = std::move(d);
        }
        c.mark("sound", o);
        // Appended as given, after the chunks and uncompressed; generations 1 to 3 do not write
        // it.
        o.bytes(L.soundData);
    }
    // Recorded before the cut below, so "end" is the full size even for a truncated file.
    if (layout) (*layout)["end"] = o.size();
    // Truncation can only shorten: a limit at or beyond the end leaves the file whole.
    if (brk.truncateAt < o.size()) o.b.resize(brk.truncateAt);
    // o.b is a member, not a local variable, so without std::move the whole file would be copied.
    return std::move(o.b);
}

} // namespace levelgen
