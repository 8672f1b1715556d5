// Record readers for the five generations of level files and the fields derived on reading:
// colours, speeds, page coordinates of texture corners, room and mesh boxes.
#include "level/readers.h"

#include <algorithm>
#include <cstring>

namespace {

// Tracks whether the data ran out while one record was read, without losing what the stream
// already knew.
struct RecordScope {
    Stream &stream;
    bool before;
    // Clearing the flag lets complete() report a shortage in this record alone, even when an
    // earlier record already ran out of data.
    explicit RecordScope(Stream &s) : stream(s), before(s.truncated) { s.truncated = false; }
    // A reader's return expression is evaluated before the scope is destroyed, so this still sees
    // the record's own flag and not the one merged back in below.
    bool complete() const { return !stream.truncated; }
    // Merging with the earlier state makes scopes nest: when a corner runs short inside
    // readTextureRect, the flag stays set for the rectangle's own scope to see, and a shortage
    // from before the record is restored too.
    ~RecordScope() { stream.truncated = stream.truncated || before; }
};

void readFace(Stream &s, Face &face, bool rectangle, bool withEffects) {
    // The reset gives defined values to the fields a layout lacks: the fourth vertex of a
    // triangle, and the effects word when `withEffects` is false.
    face = Face{};
    int corners = rectangle ? 4 : 3;
    for (int i = 0; i < corners; ++i)
        s.get(face.vertices[i]);
    face.vertexCount = (uint16_t)corners;
    s.get(face.texture);
    if (withEffects) s.get(face.effects);
}

// Faces of one kind appended to `faces` after the ones already there; the table grows once.
void appendFaces(Stream &s, DynArray<Face> &faces, uint64_t count, bool rectangle, bool withEffects) {
    // Two bytes per corner, two for the texture and two for effects: 10 or 12 bytes for a
    // rectangle, 8 or 10 for a triangle. This must match what readFace consumes, because the count
    // is cut to fit by this size.
    int32_t recordSize = (rectangle ? 8 : 6) + 2 + (withEffects ? 2 : 0);
    int32_t n = fittingCount(s, count, recordSize);
    int32_t first = faces.count();
    // Callers append rectangles and then triangles to one table, so a count of 0 must return
    // before the table is touched. If the memory budget refuses, sizeForRecords empties the whole
    // table, including faces appended earlier.
    if (n == 0 || !sizeForRecords(s, faces, first + n)) return;
    for (int32_t i = 0; i < n; ++i)
        readFace(s, faces[first + i], rectangle, withEffects);
}

void widen(Vec4 &lo, Vec4 &hi, float x, float y, float z) {
    // Both ends are tested independently, so the first point put into an inverted box sets its
    // minimum and its maximum. A NaN coordinate fails each comparison and leaves the box as it
    // was.
    if (x < lo.x) lo.x = x;
    if (y < lo.y) lo.y = y;
    if (z < lo.z) lo.z = z;
    if (x > hi.x) hi.x = x;
    if (y > hi.y) hi.y = y;
    if (z > hi.z) hi.z = z;
}

} // namespace

// Larger values are darker: 0 gives 1.0, 4096 gives 0.5 and 8192 gives 0. Nothing is clamped, so
// negative input gives more than 1 and input above 8192 gives less than 0.
float greyIntensity(int32_t v) { return 1.0f - (float)v * 0.00012207031f; }

// For example 0x7C00 gives x = 1 and y = z = 0. Bit 15 is ignored.
Vec4 colour555HighFirst(uint16_t word) {
    return Vec4{(float)((word >> 10) & 31) / 31.0f, (float)((word >> 5) & 31) / 31.0f,
                (float)(word & 31) / 31.0f, 1.0f};
}

// The mirror order of colour555HighFirst: 0x001F gives x = 1 here, while 0x7C00 gives z = 1. The w
// component also differs, 0 instead of 1.
Vec4 colour555LowFirst(uint16_t word) {
    return Vec4{(float)(word & 31) / 31.0f, (float)((word >> 5) & 31) / 31.0f,
                (float)((word >> 10) & 31) / 31.0f, 0.0f};
}

// Maps a pixel to 0..1 and then shifts it by half a texel according to the coordinate byte: 1
// moves it up, 255 moves it down, other values leave it. Pixel 0 with coordinate 1 gives about
// 0.0039; pixel 255 with coordinate 255 gives about 0.9961.
float cornerCoordinate(uint8_t pixel, uint8_t coordinate) {
    const float halfTexel = 0.0019607844f; // 0.5 / 255: keeps samples inside the page cell
    float r = (float)pixel * 0.00392156862745098f;
    if (pixel == 0) r = halfTexel;
    if (pixel == 255) r = 0.998039186f;
    if (coordinate == 1) r += halfTexel;
    if (coordinate == 255) r -= halfTexel;
    return r;
}

// These sizes decide how many records fit in the remaining bytes; they do not move the stream.
// Each one has to equal the bytes its reader consumes for that generation, so a field added to a
// reader needs its size changed here as well.
int32_t roomVertexSize(int generation) { return generation == 1 ? 8 : 12; }
int32_t roomLightSize(int generation) { return generation == 1 ? 18 : generation >= 4 ? 46 : 24; }
int32_t roomStaticSize(int generation) { return generation == 1 ? 18 : 20; }
int32_t meshFaceSize(int generation, bool rectangle) {
    return (rectangle ? 10 : 8) + (generation >= 4 ? 2 : 0);
}
int32_t animationSize(int generation) { return generation >= 4 ? 40 : 32; }
int32_t movableSize(int generation) { return generation == 5 ? 20 : 18; }
int32_t textureRectSize(int generation) { return generation <= 3 ? 20 : generation == 4 ? 38 : 40; }
int32_t itemSize(int generation) { return generation == 1 ? 22 : 24; }

int32_t fittingCount(const Stream &stream, uint64_t count, int64_t recordSize) {
    if (recordSize <= 0) return 0;
    // Dividing the remaining bytes avoids multiplying a count from the file, which could overflow.
    // With 100 bytes left and 12-byte records, a count of 10 is cut to 8 and the stream is marked
    // truncated.
    uint64_t fits = (uint64_t)stream.remaining() / (uint64_t)recordSize;
    if (count <= fits) return (int32_t)count;
    // The stream is const because its position does not change, but a cut count still has to be
    // recorded as missing data.
    const_cast<Stream &>(stream).truncated = true;
    return (int32_t)fits;
}

bool readRoomVertex(Stream &s, RoomVertex &v, int generation) {
    RecordScope scope(s);
    s.get(v.x);
    s.get(v.y);
    s.get(v.z);
    s.get(v.lighting1);
    // The first generation stores a single lighting word, so `attributes` and `lighting2` are not
    // read and keep the values they had.
    if (generation == 1) {
        v.colour =
            Vec4{greyIntensity(v.lighting1), greyIntensity(v.lighting1), greyIntensity(v.lighting1), 1.0f};
    } else {
        s.get(v.attributes);
        s.get(v.lighting2);
        // The same second lighting word is a grey level in generation 2 and a packed 15-bit colour
        // from generation 3 on.
        if (generation == 2) {
            float g = greyIntensity(v.lighting2);
            v.colour = Vec4{g, g, g, 1.0f};
        } else {
            v.colour = colour555HighFirst((uint16_t)v.lighting2);
        }
    }
    return scope.complete();
}

bool readPortal(Stream &s, Portal &portal) {
    RecordScope scope(s);
    s.get(portal.adjoiningRoom);
    for (int16_t &value : portal.values)
        s.get(value);
    return scope.complete();
}

bool readSector(Stream &s, Sector &sector) {
    RecordScope scope(s);
    s.get(sector.floorDataIndex);
    s.get(sector.box);
    s.get(sector.roomBelow);
    s.get(sector.floor);
    s.get(sector.roomAbove);
    s.get(sector.ceiling);
    return scope.complete();
}

bool readRoomLight(Stream &s, RoomLight &light, int generation) {
    RecordScope scope(s);
    s.get(light.x);
    s.get(light.y);
    s.get(light.z);
    // The position is common to all layouts; what follows differs in width and has to add up to
    // roomLightSize: 18, 24 or 46 bytes.
    if (generation == 1) {
        s.get(light.words[0]);
        s.get(light.dwords[0]);
    } else if (generation <= 3) {
        s.get(light.words[0]);
        s.get(light.words[1]);
        s.get(light.dwords[0]);
        s.get(light.dwords[1]);
    } else {
        for (uint8_t &b : light.bytes)
            s.get(b);
        // One byte between the byte fields and `extra` is not kept, but must be stepped over or
        // the floats would be read one byte early.
        s.skip(1);
        s.get(light.extra);
        for (float &f : light.floats)
            s.get(f);
    }
    return scope.complete();
}

bool readRoomStatic(Stream &s, RoomStatic &st, int generation) {
    RecordScope scope(s);
    s.get(st.x);
    s.get(st.y);
    s.get(st.z);
    s.get(st.rotation);
    s.get(st.intensity1);
    if (generation >= 2) s.get(st.intensity2);
    s.get(st.meshId);
    // The first intensity word is a grey level up to generation 2 and a packed colour with red in
    // the low bits afterwards. Generation 5 rooms come through here too, from readRoomTRCBody.
    if (generation <= 2) {
        float g = greyIntensity(st.intensity1);
        st.colour = Vec4{g, g, g, 0.0f};
    } else {
        st.colour = colour555LowFirst(st.intensity1);
    }
    return scope.complete();
}

bool readRoomGeometry(Stream &s, RoomGeometry &g, int generation) {
    RecordScope scope(s);
    // appendFaces adds to what is there, so a geometry read a second time would otherwise keep its
    // old faces.
    g.faces.clear();
    readRecords(s, g.vertices, s.value<uint16_t>(), roomVertexSize(generation),
                [generation](Stream &st, RoomVertex &v) { readRoomVertex(st, v, generation); });
    // Each kind has its own count word in front of it. Both go into one table, rectangles first,
    // and `vertexCount` tells them apart afterwards.
    appendFaces(s, g.faces, s.value<uint16_t>(), true, false);
    appendFaces(s, g.faces, s.value<uint16_t>(), false, false);
    readRecords(s, g.sprites, s.value<uint16_t>(), 4, [](Stream &st, RoomSprite &sp) {
        st.get(sp.vertex);
        st.get(sp.texture);
    });
    return scope.complete();
}

bool readRoom(Stream &s, Room &room, int generation) {
    RecordScope scope(s);
    s.get(room.x);
    s.get(room.z);
    s.get(room.yBottom);
    s.get(room.yTop);
    s.get(room.dataWordCount);
    readRoomGeometry(s, room.geometry, generation);
    readRecords(s, room.portals, s.value<uint16_t>(), kPortalSize, readPortal);
    s.get(room.numZ);
    s.get(room.numX);
    // The product is formed in 64 bits, so large dimensions reach the fit check unwrapped.
    readRecords(s, room.sectors, (uint64_t)room.numZ * room.numX, kSectorSize, readSector);
    s.get(room.ambient1);
    // The fields between the sectors and the lights vary by generation; reading one too many or
    // too few would make the following light count come from the wrong bytes.
    if (generation >= 2) s.get(room.ambient2);
    if (generation == 2) s.get(room.lightMode);
    readRecords(s, room.lights, s.value<uint16_t>(), roomLightSize(generation),
                [generation](Stream &st, RoomLight &l) { readRoomLight(st, l, generation); });
    // A save splices placed statics in here: only a list read whole is a place to splice into.
    const int32_t staticsAt = s.position;
    const bool staticsWhole =
        readRecords(s, room.statics, s.value<uint16_t>(), roomStaticSize(generation),
                    [generation](Stream &st, RoomStatic &r) { readRoomStatic(st, r, generation); });
    // The scope cleared the flag at the start of the room, so `truncated` here also covers a
    // shortage in any earlier part of this room. In either case -1 marks that there is no usable
    // place.
    room.staticsAt = staticsWhole && !s.truncated ? staticsAt : -1;
    s.get(room.alternateRoom);
    s.get(room.flags);
    room.trailingBytes = 0;
    // Three bytes are copied into the start of the field; zeroing it first keeps the rest of it
    // defined.
    if (generation >= 3) s.read(&room.trailingBytes, 3);
    // Has to follow the reads above, since the box is built from the vertices and then moved by
    // the room's x and z.
    computeRoomBounds(room);
    return scope.complete();
}

namespace {
constexpr char kRoomMarker[4] = {'X', 'E', 'L', 'A'};

// Offset of the next "XELA" at or after `from`, or -1. The search stops at `end`.
int64_t findRoomMarker(const DynArray<uint8_t> &data, int32_t from, int32_t end) {
    const uint8_t *begin = data.data();
    // An empty range, or a block without storage, has no marker; returning here also keeps the
    // pointer arithmetic below off a null pointer.
    if (!begin || from < 0 || from >= end) return -1;
    // The whole marker must lie before `end`. The cast in the comparison makes the result
    // independent of whether char is signed.
    const uint8_t *hit = std::search(begin + from, begin + end, kRoomMarker, kRoomMarker + 4,
                                     [](uint8_t a, char b) { return a == (uint8_t)b; });
    return hit == begin + end ? -1 : hit - begin;
}

void readLayerVertex(Stream &s, LayerVertex &v) {
    s.get(v.x);
    s.get(v.y);
    s.get(v.z);
    for (float &f : v.unused)
        s.get(f);
    s.get(v.colourWord);
    // The lowest byte becomes x: 0x00FF8040 gives 64/255, 128/255 and 1. The top byte is kept only
    // in `colourWord`.
    v.colour = Vec4{(float)(v.colourWord & 0xFF) / 255.0f, (float)((v.colourWord >> 8) & 0xFF) / 255.0f,
                    (float)((v.colourWord >> 16) & 0xFF) / 255.0f, 0.0f};
}

// Header and body of one room from `r`, a view that ends where the room ends.
void readRoomTRCBody(Stream &r, RoomTRC &room, int64_t &placeholderBudget) {
    // readRoomTRC has already consumed the marker and the two size words. From here the header is
    // a fixed layout in which the skips cover bytes that are not kept, so changing one width
    // shifts each field after it.
    r.skip(40);
    r.get(room.numZ);
    r.get(room.numX);
    r.get(room.roomColour);
    r.get(room.lightCount);
    r.get(room.staticCount);
    r.skip(26);
    r.get(room.headerWord);
    r.skip(20);
    r.get(room.roomX);
    r.skip(4);
    r.get(room.roomZ);
    r.skip(24);
    r.get(room.triangleCount);
    r.get(room.rectangleCount);
    r.skip(8);
    r.get(room.lightSlots);
    uint32_t fogBulbs = r.value<uint32_t>();
    r.skip(8);
    r.get(room.layerCount);
    r.skip(16);
    r.get(room.headerWord2);
    r.skip(16);
    // Divided by 256, unlike the vertex colours, so a full byte gives about 0.996 and not 1.
    room.ambient =
        Vec4{(float)(room.roomColour & 0xFF) / 256.0f, (float)((room.roomColour >> 8) & 0xFF) / 256.0f,
             (float)((room.roomColour >> 16) & 0xFF) / 256.0f, 0.0f};

    // The light placeholders take no bytes of the file, so nothing in it bounds their count:
    // all rooms together get at most as many bytes of them as the file has.
    uint32_t slots =
        (uint32_t)std::min<int64_t>(room.lightSlots, std::max<int64_t>(placeholderBudget, 0) / 8);
    // Each placeholder costs 8 bytes of budget. With 100 bytes left and 20 slots declared, 12 are
    // made and 96 bytes charged; the 4 that remain give the next room none.
    if (!sizeForRecords(r, room.lights, (int32_t)slots)) return;
    placeholderBudget -= (int64_t)slots * 8;

    // Light and fog bulb records are stepped over by their stored sizes, 88 and 36 bytes, to reach
    // the sectors.
    r.skip((int64_t)room.lightCount * 88);
    r.skip((int64_t)fogBulbs * 36);
    readRecords(r, room.sectors, (uint64_t)room.numZ * room.numX, kSectorSize, readSector);
    r.get(room.portalCount);
    readRecords(r, room.portals, room.portalCount, kPortalSize, readPortal);
    r.skip(2);
    readRecords(r, room.statics, room.staticCount, roomStaticSize(5),
                [](Stream &st, RoomStatic &rs) { readRoomStatic(st, rs, 5); });

    // A layer header takes 56 bytes: 2 + 4 + 2 + 2 + 46 in the loop below. All headers come before
    // the polygons and vertices, so their counts are stored first and used in the two later
    // passes.
    if (!sizeForRecords(r, room.layers, room.layerCount ? fittingCount(r, room.layerCount, 56) : 0)) return;
    for (RoomLayer &layer : room.layers) {
        layer.vertexCount = r.value<uint16_t>();
        r.skip(4);
        r.get(layer.rectangleCount);
        r.get(layer.triangleCount);
        r.skip(46);
    }
    // Faces here carry an effects word, hence 12 and 10 bytes. The block's length comes from the
    // room's totals while the layers have counts of their own; parsing a separate copy keeps a
    // disagreement between them from shifting where the vertices start.
    readWords(r, room.polygonBytes, (uint64_t)room.rectangleCount * 12 + (uint64_t)room.triangleCount * 10);
    Stream polygons(room.polygonBytes);
    for (RoomLayer &layer : room.layers) {
        layer.faces.clear();
        appendFaces(polygons, layer.faces, layer.rectangleCount, true, true);
        appendFaces(polygons, layer.faces, layer.triangleCount, false, true);
    }
    // The copy has its own stream and flag, so a shortage found there must be handed on for
    // readRoomTRC to report it.
    if (polygons.truncated) r.truncated = true;
    // A triangle's 10 bytes are not a multiple of 4: 2 rectangles and 3 triangles make 54 bytes,
    // padded to 56.
    if (room.triangleCount & 1) r.skip(2); // keeps the vertices 4-byte aligned
    // Vertices follow all the polygons, one layer's run after another, in the order of the layer
    // headers.
    for (RoomLayer &layer : room.layers)
        readRecords(r, layer.vertices, layer.vertexCount, 28, readLayerVertex);
}
} // namespace

bool readRoomTRC(Stream &s, RoomTRC &room, bool lastRoom, int64_t &placeholderBudget, bool &sizeCorrected) {
    sizeCorrected = false;
    if (!s.memory) return false; // rooms are measured in memory
    RecordScope scope(s);
    s.read(room.marker, 4);
    uint16_t sizeLow = s.value<uint16_t>();
    uint16_t sizeHigh = s.value<uint16_t>();
    room.dataSize = sizeLow;
    // Skipping nothing yields the current position, just past the room's own marker, so the search
    // below cannot find that marker again.
    int32_t start = s.skip(0);
    int32_t end = s.size;
    if (!lastRoom) {
        int64_t next = findRoomMarker(*s.memory, start, end);
        // For rooms before the last the size field is not used for measuring; the distance to the
        // next marker, or to the end of the data, replaces it.
        room.dataSize = (uint32_t)((next >= 0 ? next : end) - start);
    } else if (sizeHigh != 0 && ((uint32_t)sizeHigh << 16 | sizeLow) <= (uint32_t)(end - start)) {
        // The last room has no marker after it to measure by. The low half alone would leave
        // the tables after the rooms to be read from inside a room of 64 KiB or more; the high
        // half says how far it really goes.
        room.dataSize = (uint32_t)sizeHigh << 16 | sizeLow;
    }
    // For a last room with a low half of 0x1000 and a high half of 1, the size becomes 0x11000
    // (69632) if that many bytes are left, and this is true. If they are not left, the low half
    // stands and this is false.
    sizeCorrected = room.dataSize != sizeLow;
    // The body is read through a view that ends with the room, so a corrupt header cannot make
    // one room read (and allocate for) the rooms after it.
    Stream body(*s.memory);
    // The sum is clamped to the end of the data because a size taken from the field may reach past
    // it.
    body.size = (int32_t)std::min<int64_t>((int64_t)start + room.dataSize, end);
    body.seek(start);
    readRoomTRCBody(body, room, placeholderBudget);
    // The view has its own flag; without this a room cut short would be reported as complete.
    if (body.truncated) s.truncated = true;
    // The next room is found by the measured size and not by how far the body reader got, so a
    // body that was misread or left early does not displace the rooms after it.
    s.seek((int64_t)start + room.dataSize);
    computeRoomTRCBounds(room);
    return scope.complete();
}

bool readMesh(Stream &s, Mesh &mesh, int generation) {
    RecordScope scope(s);
    for (int16_t &c : mesh.centre)
        s.get(c);
    s.get(mesh.radius);
    readRecords(s, mesh.vertices, s.value<uint16_t>(), 6, [](Stream &st, MeshVertex &v) {
        st.get(v.x);
        st.get(v.y);
        st.get(v.z);
    });
    s.get(mesh.normalCount);
    mesh.normals.clear();
    mesh.lights.clear();
    // The sign of the count selects the table: 5 means five normals of 6 bytes, -5 means five
    // light words, and 0 leaves both empty. Both are cleared first so a mesh read again cannot
    // keep the other kind.
    if (mesh.normalCount > 0) {
        readRecords(s, mesh.normals, (uint64_t)mesh.normalCount, 6, [](Stream &st, MeshNormal &n) {
            st.get(n.x);
            st.get(n.y);
            st.get(n.z);
        });
    } else if (mesh.normalCount < 0) {
        // Widening to 32 bits before negating lets the lowest 16-bit value, -32768, become 32768.
        readWords(s, mesh.lights, (uint64_t)(-(int32_t)mesh.normalCount));
    }
    bool effects = generation >= 4;
    mesh.texturedFaces.clear();
    appendFaces(s, mesh.texturedFaces, s.value<uint16_t>(), true, effects);
    appendFaces(s, mesh.texturedFaces, s.value<uint16_t>(), false, effects);
    mesh.colouredFaces.clear();
    // From generation 4 on there are no coloured face lists, so reading their counts would consume
    // bytes of whatever follows the mesh.
    if (!effects) {
        appendFaces(s, mesh.colouredFaces, s.value<uint16_t>(), true, false);
        appendFaces(s, mesh.colouredFaces, s.value<uint16_t>(), false, false);
    }
    // Bit 0 of a single face's effects word is enough to mark the whole mesh; the other bits do
    // not count here.
    mesh.hasEffects = 0;
    if (effects)
        for (const Face &f : mesh.texturedFaces)
            if (f.effects & 1) mesh.hasEffects = 1;
    computeMeshBounds(mesh);
    return scope.complete();
}

bool readAnimation(Stream &s, Animation &a, int generation) {
    RecordScope scope(s);
    s.get(a.frameOffset);
    s.get(a.frameRate);
    s.get(a.frameSize);
    s.get(a.stateId);
    s.get(a.speedRaw);
    s.get(a.accelerationRaw);
    // The two additional fields lie in the middle of the record, before the frame range, and
    // account for the 40 bytes instead of 32.
    if (generation >= 4) {
        s.get(a.extra[0]);
        s.get(a.extra[1]);
    }
    s.get(a.frameStart);
    s.get(a.frameEnd);
    s.get(a.nextAnimation);
    s.get(a.nextFrame);
    s.get(a.stateChangeCount);
    s.get(a.stateChangeIndex);
    s.get(a.commandCount);
    s.get(a.commandIndex);
    // 16.16 fixed point; whole units truncate toward zero (double keeps every i32 exact).
    a.speed = (int32_t)((double)a.speedRaw * (1.0 / 65536.0));
    // Uses the same 16.16 scale but keeps the fraction: a raw value of 98304 is a speed of 1 but
    // an acceleration of 1.5.
    a.acceleration = (float)a.accelerationRaw * 1.5258789e-5f;
    return scope.complete();
}

bool readStateChange(Stream &s, StateChange &c) {
    RecordScope scope(s);
    s.get(c.stateId);
    s.get(c.dispatchCount);
    s.get(c.firstDispatch);
    return scope.complete();
}

bool readAnimDispatch(Stream &s, AnimDispatch &d) {
    RecordScope scope(s);
    s.get(d.lowFrame);
    s.get(d.highFrame);
    s.get(d.nextAnimation);
    s.get(d.nextFrame);
    return scope.complete();
}

bool readMovable(Stream &s, Movable &m, int generation) {
    RecordScope scope(s);
    s.get(m.objectId);
    s.get(m.meshCount);
    s.get(m.startingMesh);
    s.get(m.meshTreeIndex);
    s.get(m.frameOffset);
    s.get(m.animation);
    // The last two bytes of the 20-byte record are not kept; skipping them puts the stream at the
    // next movable.
    if (generation == 5) s.skip(2);
    return scope.complete();
}

bool readMeshLink(Stream &s, MeshLink &link) {
    RecordScope scope(s);
    s.get(link.id);
    s.get(link.meshIndex);
    for (int16_t &b : link.boxes)
        s.get(b);
    s.get(link.flags);
    return scope.complete();
}

bool readTextureCorner(Stream &s, TextureCorner &c) {
    RecordScope scope(s);
    s.get(c.xCoordinate);
    s.get(c.xPixel);
    s.get(c.yCoordinate);
    s.get(c.yPixel);
    // Needs both bytes of the axis, which the file stores with the coordinate before the pixel.
    c.u = cornerCoordinate(c.xPixel, c.xCoordinate);
    c.v = cornerCoordinate(c.yPixel, c.yCoordinate);
    return scope.complete();
}

bool readTextureRect(Stream &s, TextureRect &r, int generation) {
    RecordScope scope(s);
    s.get(r.attribute);
    s.get(r.tile);
    if (generation >= 4) s.get(r.newFlags);
    // The corner's result can be ignored because its scope leaves the stream marked truncated,
    // which this record's scope then reports.
    for (TextureCorner &c : r.corners)
        readTextureCorner(s, c);
    if (generation >= 4)
        for (uint32_t &w : r.extra)
            s.get(w);
    if (generation == 5) s.skip(2);
    // Not a field of the file; it is reset so each rectangle starts out as not animated.
    r.animated = 0;
    return scope.complete();
}

bool readSpriteTexture(Stream &s, SpriteTexture &t) {
    RecordScope scope(s);
    s.get(t.tile);
    s.get(t.x);
    s.get(t.y);
    s.get(t.width);
    s.get(t.height);
    s.get(t.left);
    s.get(t.top);
    s.get(t.right);
    s.get(t.bottom);
    return scope.complete();
}

bool readSpriteSequence(Stream &s, SpriteSequence &q) {
    RecordScope scope(s);
    s.get(q.objectId);
    s.get(q.negativeLength);
    s.get(q.firstTexture);
    return scope.complete();
}

bool readItem(Stream &s, Item &item, int generation) {
    RecordScope scope(s);
    s.get(item.typeId);
    s.get(item.room);
    s.get(item.x);
    s.get(item.y);
    s.get(item.z);
    s.get(item.angle);
    s.get(item.intensity1);
    // The first generation has no second intensity, so the field is set to 0 instead of keeping an
    // old value.
    item.intensity2 = 0;
    if (generation >= 2) s.get(item.intensity2);
    s.get(item.flags);
    // -1 is a special value meaning full white. Passed through greyIntensity it would give
    // slightly more than 1.
    if (item.intensity1 == -1) {
        item.colour = Vec4{1.0f, 1.0f, 1.0f, 0.0f};
    } else {
        float g = greyIntensity(item.intensity1);
        item.colour = Vec4{g, g, g, 0.0f};
    }
    item.position = Vec4{(float)item.x, (float)item.y, (float)item.z, 0.0f};
    item.targetPosition = item.position;
    // A quarter turn is 16384 units, so an angle of 8192 gives 45 degrees.
    item.angleDegrees = (float)item.angle * (1.0f / 16384.0f) * 90.0f;
    item.currentAnimation = 0;
    item.currentFrame = 0;
    return scope.complete();
}

void computeRoomBounds(Room &room) {
    const DynArray<RoomVertex> &v = room.geometry.vertices;
    room.boundsMin = room.boundsMax = Vec4{};
    // A room without vertices keeps a zero box at the origin and is not moved by the room's
    // position.
    if (v.count() == 0) return;
    // Starting from the first vertex makes the box tight without needing limits larger than any
    // coordinate.
    room.boundsMin = room.boundsMax = Vec4{(float)v[0].x, (float)v[0].y, (float)v[0].z, 0.0f};
    for (const RoomVertex &p : v)
        widen(room.boundsMin, room.boundsMax, p.x, p.y, p.z);
    // Vertex x and z are relative to the room, while y is already in world space and is left
    // alone.
    room.boundsMin.x += (float)room.x;
    room.boundsMax.x += (float)room.x;
    room.boundsMin.z += (float)room.z;
    room.boundsMax.z += (float)room.z;
}

void computeRoomTRCBounds(RoomTRC &room) {
    // The box starts inverted so that the first vertex replaces both ends. With no vertices in any
    // layer the minimum stays above the maximum, unlike the zero box of computeRoomBounds.
    room.boundsMin = Vec4{1e9f, 1e9f, 1e9f, 0.0f};
    room.boundsMax = Vec4{-1e10f, -1e10f, -1e10f, 0.0f};
    for (const RoomLayer &layer : room.layers)
        for (const LayerVertex &p : layer.vertices)
            widen(room.boundsMin, room.boundsMax, p.x, p.y, p.z);
    room.boundsMin.x += room.roomX;
    room.boundsMax.x += room.roomX;
    room.boundsMin.z += room.roomZ;
    room.boundsMax.z += room.roomZ;
}

void computeMeshBounds(Mesh &mesh) {
    // Also starts inverted, and stays so for a mesh without vertices. The result is in the mesh's
    // own space, with no offset added.
    mesh.boundsMin = Vec4{1e6f, 1e6f, 1e6f, 0.0f};
    mesh.boundsMax = Vec4{-1e6f, -1e6f, -1e6f, 0.0f};
    for (const MeshVertex &p : mesh.vertices)
        widen(mesh.boundsMin, mesh.boundsMax, p.x, p.y, p.z);
}
