// Fifth-generation loader (.TRC): zlib texture chunks, uncompressed level data and "XELA" rooms
// with float vertices in layers and faces with effect words.
#include <algorithm>
#include <cstring>

#include "level/linking.h"
#include "level/loaders.h"
#include "level/readers.h"
#include "level/shell_settings.h"

namespace {

constexpr char kMarker[4] = {'X', 'E', 'L', 'A'};

// Offset of the next "XELA" from `from`, or -1. The search stops at the end of the data.
int64_t findMarker(const DynArray<uint8_t> &data, int32_t from, int32_t end) {
    const uint8_t *begin = data.data();
    if (!begin || from < 0 || from >= end) return -1;
    const uint8_t *hit = std::search(begin + from, begin + end, kMarker, kMarker + 4,
                                     [](uint8_t a, char b) { return a == (uint8_t)b; });
    return hit == begin + end ? -1 : hit - begin;
}

void readFaces(Stream &s, DynArray<Face> &faces, uint32_t count, bool rectangle) {
    int32_t corners = rectangle ? 4 : 3;
    int32_t n = fittingCount(s, count, corners * 2 + 4);
    int32_t first = faces.count();
    faces.setCount(first + n);
    for (int32_t i = 0; i < n; ++i) {
        Face &face = faces[first + i];
        face = Face{};
        for (int32_t c = 0; c < corners; ++c) s.get(face.vertices[c]);
        face.vertexCount = (uint16_t)corners;
        s.get(face.texture);
        s.get(face.effects);
    }
}

void readLayerVertex(Stream &s, LayerVertex &v) {
    s.get(v.x);
    s.get(v.y);
    s.get(v.z);
    for (float &f : v.unused) s.get(f);
    s.get(v.colourWord);
    v.colour = Vec4{(float)(v.colourWord & 0xFF) / 255.0f, (float)((v.colourWord >> 8) & 0xFF) / 255.0f,
                    (float)((v.colourWord >> 16) & 0xFF) / 255.0f, 0.0f};
}

// Header and body of one room from `r`, a view that ends where the room ends.
void readRoomBody(Stream &r, RoomTRC &room, int64_t &placeholderBudget) {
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
    room.ambient = Vec4{(float)(room.roomColour & 0xFF) / 256.0f, (float)((room.roomColour >> 8) & 0xFF) / 256.0f,
                        (float)((room.roomColour >> 16) & 0xFF) / 256.0f, 0.0f};

    // The light placeholders take no bytes of the file, so nothing in it bounds their count:
    // all rooms together get at most as many bytes of them as the file has.
    uint32_t slots = (uint32_t)std::min<int64_t>(room.lightSlots, std::max<int64_t>(placeholderBudget, 0) / 8);
    room.lights.setCount((int32_t)slots);
    placeholderBudget -= (int64_t)slots * 8;

    skipRecords(r, room.lightCount, 88);
    skipRecords(r, fogBulbs, 36);
    readRecords(r, room.sectors, (uint64_t)room.numZ * room.numX, kSectorSize, readSector);
    r.get(room.portalCount);
    readRecords(r, room.portals, room.portalCount, kPortalSize, readPortal);
    r.skip(2);
    readRecords(r, room.statics, room.staticCount, roomStaticSize(5),
                [](Stream &st, RoomStatic &rs) { readRoomStatic(st, rs, 5); });

    room.layers.setCount(room.layerCount ? fittingCount(r, room.layerCount, 56) : 0);
    for (RoomLayer &layer : room.layers) {
        layer.vertexCount = r.value<uint16_t>();
        r.skip(4);
        r.get(layer.rectangleCount);
        r.get(layer.triangleCount);
        r.skip(46);
    }
    readWords(r, room.polygonBytes, (uint64_t)room.rectangleCount * 12 + (uint64_t)room.triangleCount * 10);
    Stream polygons(room.polygonBytes);
    for (RoomLayer &layer : room.layers) {
        layer.faces.setCount(0);
        readFaces(polygons, layer.faces, layer.rectangleCount, true);
        readFaces(polygons, layer.faces, layer.triangleCount, false);
    }
    if (room.triangleCount & 1) r.skip(2);  // keeps the vertices 4-byte aligned
    for (RoomLayer &layer : room.layers)
        readRecords(r, layer.vertices, layer.vertexCount, 28, readLayerVertex);
}

// One room from its marker. Unless it is the last room, its size is measured up to the next
// marker (or, when none follows, to the end of the data) and a different size field is
// corrected. The stream is left at the start of the next room.
void readTrcRoom(Stream &s, RoomTRC &room, bool lastRoom, int64_t &placeholderBudget) {
    s.read(room.marker, 4);
    uint16_t sizeLow = s.value<uint16_t>();
    uint16_t sizeHigh = s.value<uint16_t>();
    room.dataSize = sizeLow;
    int32_t start = s.skip(0);
    int32_t end = s.size;
    if (!lastRoom) {
        int64_t next = findMarker(*s.memory, start, end);
        room.dataSize = (uint32_t)((next >= 0 ? next : end) - start);
    } else if (sizeHigh != 0 && ((uint32_t)sizeHigh << 16 | sizeLow) <= (uint32_t)(end - start)) {
        // The last room has no marker after it to measure by. The low half alone would leave
        // the tables after the rooms to be read from inside a room of 64 KiB or more; the high
        // half says how far it really goes.
        room.dataSize = (uint32_t)sizeHigh << 16 | sizeLow;
    }
    // The body is read through a view that ends with the room, so a corrupt header cannot make
    // one room read (and allocate for) the rooms after it.
    Stream body(*s.memory);
    body.size = (int32_t)std::min<int64_t>((int64_t)start + room.dataSize, end);
    body.seek(start);
    readRoomBody(body, room, placeholderBudget);
    s.seek((int64_t)start + room.dataSize);
    computeRoomTRCBounds(room);
}

void readTrcRooms(Level &level, Stream &s) {
    uint32_t count = s.value<uint32_t>();
    // A room takes at least its header: a count that cannot fit is cut before anything is
    // allocated (every room reserves a growth step in each of its lists).
    int32_t n = s.memory ? fittingCount(s, count, kRoomTRCHeaderSize) : 0;
    level.roomsTRC.setCount(n);
    int64_t placeholderBudget = s.size;
    int32_t read = 0;
    // Every room the data holds is read; the tables after the rooms follow the last one read.
    while (read < n && !s.atEnd()) {
        readTrcRoom(s, level.roomsTRC[read], read == n - 1, placeholderBudget);
        ++read;
    }
    level.roomsTRC.setCount(read);
}

}  // namespace

void loadTR5(Level &level, Stream &s) {
    for (int i = 0; i < 3; ++i) s.value<uint16_t>();  // room, object and bump-map page counts
    showMessage(kLoadingTextures);
    DynArray<uint8_t> pages(0, 2048, 1);
    readChunk(s, pages);  // a chunk that does not inflate is not acted upon
    {
        DynArray<uint8_t> scratch(0, 2048, 1);
        uint32_t pageCount = readChunk(s, scratch, false).declaredSize >> 17;
        readChunk(s, scratch, false);
        scratch.clear();
        buildPagesFromChunk(level, pages, pageCount);
        pages.clear();
    }
    s.skip(32);
    s.skip(12);
    showMessage(kLoadingRooms);
    readTrcRooms(level, s);
    readWords(s, level.floorData, s.value<uint32_t>());
    showMessage(kLoadingMeshes);
    readMeshBlocks(level, s);
    showMessage(kLoadingAnimations);
    readAnimationBlocks(level, s);
    readMovablesAndStatics(level, s);
    s.skip(4);
    readSprites(level, s);
    skipCamerasSoundsAndBoxes(s);
    readAnimatedTextures(level, s);
    s.skip(5);
    readTextureRects(level, s);
    showMessage(kLoadingItems);
    readItems(level, s);

    parseMeshes(level);
    showMessage(kLinkingData);
    linkItems(level);
    linkStaticMeshes(level);
    showMessage(kUploadingTextures);
}
