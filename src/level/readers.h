// Record readers: one per record kind and file layout, reading the fields in file order from a
// Stream and deriving colours, speeds and page coordinates. Generation 1 = .PHD/.TUB,
// 2 and 3 = .TR2, 4 = .TR4, 5 = .TRC.
#pragma once

#include <cstdint>

#include "io/memory_budget.h"
#include "io/stream.h"
#include "level/level.h"
#include "level/records.h"

// Derived values shared by the readers (and the tests).
float greyIntensity(int32_t v);                            // 1 - v / 8192
Vec4 colour555HighFirst(uint16_t word);                    // (bits 10-14, 5-9, 0-4) / 31, w 1
Vec4 colour555LowFirst(uint16_t word);                     // (bits 0-4, 5-9, 10-14) / 31, w 0
float cornerCoordinate(uint8_t pixel, uint8_t coordinate); // u or v of a texture corner

// Record sizes in the file, by generation.
int32_t roomVertexSize(int generation);
int32_t roomLightSize(int generation);
int32_t roomStaticSize(int generation);
int32_t meshFaceSize(int generation, bool rectangle);
int32_t animationSize(int generation);
int32_t movableSize(int generation);
int32_t textureRectSize(int generation);
int32_t itemSize(int generation);
constexpr int32_t kPortalSize = 32;
constexpr int32_t kSectorSize = 8;
constexpr int32_t kStateChangeSize = 6;
constexpr int32_t kAnimDispatchSize = 8;
constexpr int32_t kMeshLinkSize = 32;
constexpr int32_t kSpriteTextureSize = 16;
constexpr int32_t kSpriteSequenceSize = 8;
constexpr int32_t kRoomTRCHeaderSize = 216; // from the marker to the body

// How many records of `recordSize` bytes fit in what the stream has left, at most `count`.
// Counts from a file go through this before anything is allocated: a count that cannot fit
// means a truncated file, and only what is there is read.
int32_t fittingCount(const Stream &stream, uint64_t count, int64_t recordSize);

// Sizes a table about to be read to exactly `n` records (nothing for none), charged to the load's
// memory budget. When the budget refuses, the table is left empty and the stream is moved to
// its end: the load is refused anyway, and nothing after this point reads or allocates.
template <typename T> bool sizeForRecords(Stream &stream, DynArray<T> &table, int32_t n) {
    if (sizeExactly(table, n)) return true;
    table.clear();
    stream.seek(stream.size);
    return false;
}

// Block of plain words (floor data, frames, mesh trees, ...): the table is sized to the
// records that fit and filled in one read. Returns false when the count had to be cut.
template <typename T> bool readWords(Stream &stream, DynArray<T> &table, uint64_t count) {
    int32_t n = fittingCount(stream, count, (int64_t)sizeof(T));
    if (!sizeForRecords(stream, table, n)) return false;
    if (n > 0) stream.read(table.data(), (int64_t)n * (int64_t)sizeof(T));
    return (uint64_t)n == count;
}

// Counted table of records: sized once to what fits, then filled in place by `readOne`
// (called as readOne(stream, record)). Returns false when the count had to be cut.
template <typename T, typename ReadOne>
bool readRecords(Stream &stream, DynArray<T> &table, uint64_t count, int32_t recordSize, ReadOne readOne) {
    int32_t n = fittingCount(stream, count, recordSize);
    if (!sizeForRecords(stream, table, n)) return false;
    for (int32_t i = 0; i < n; ++i)
        readOne(stream, table[i]);
    return (uint64_t)n == count;
}

// Every reader returns false when the data ran out before the record was complete (the
// missing fields read as zero, counts were cut to what fits).
bool readRoomVertex(Stream &stream, RoomVertex &vertex, int generation);
bool readPortal(Stream &stream, Portal &portal);
bool readSector(Stream &stream, Sector &sector);
bool readRoomLight(Stream &stream, RoomLight &light, int generation);
bool readRoomStatic(Stream &stream, RoomStatic &roomStatic, int generation);
bool readRoomGeometry(Stream &stream, RoomGeometry &geometry, int generation);
// Generations 1-4; computes the room's bounds afterwards.
bool readRoom(Stream &stream, Room &room, int generation);
// Generation 5, from a stream over memory. Unless `lastRoom`, the room's size is measured up to
// the next "XELA" marker (or the end of the data); the last room takes its size field, all 32
// bits of it when they fit. `sizeCorrected` tells whether the size differs from the field's low
// half. The body is read within the room's bytes; `placeholderBudget` (bytes, shared by all
// rooms of a level) bounds the light placeholders, which take no file bytes. Leaves the stream
// at the start of the next room and computes the bounds.
bool readRoomTRC(Stream &stream, RoomTRC &room, bool lastRoom, int64_t &placeholderBudget,
                 bool &sizeCorrected);
// Generations 1-5; computes the mesh bounds afterwards.
bool readMesh(Stream &stream, Mesh &mesh, int generation);
bool readAnimation(Stream &stream, Animation &animation, int generation);
bool readStateChange(Stream &stream, StateChange &change);
bool readAnimDispatch(Stream &stream, AnimDispatch &dispatch);
bool readMovable(Stream &stream, Movable &movable, int generation);
bool readMeshLink(Stream &stream, MeshLink &link);
bool readTextureCorner(Stream &stream, TextureCorner &corner);
bool readTextureRect(Stream &stream, TextureRect &rect, int generation);
bool readSpriteTexture(Stream &stream, SpriteTexture &sprite);
bool readSpriteSequence(Stream &stream, SpriteSequence &sequence);
bool readItem(Stream &stream, Item &item, int generation);

// Boxes of the vertices (room bounds are in world space, x and z offset by the room).
void computeRoomBounds(Room &room);
void computeRoomTRCBounds(RoomTRC &room);
void computeMeshBounds(Mesh &mesh);
