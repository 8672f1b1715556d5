// The vertex buffers of the loaded level's rooms and meshes: the batches kept by room and mesh
// index, their upload, the drawing of the interleaved 30- and 36-byte records, and their release.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dynarray.h"

constexpr int32_t kRecordSize16 = 30; // colour 4 x f32, u v 2 x f32, position 3 x i16
constexpr int32_t kRecordSizeF = 36;  // colour 4 x f32, u v 2 x f32, position 3 x f32

// The interleaved records of a room's cached faces or of one part of a mesh, filled once and
// sized exactly (fillBatch), and the GL buffer they were uploaded to (0: not built yet).
struct VertexBatch {
    uint32_t buffer = 0;
    DynArray<uint8_t> records{0, 16384, 1};
};

// A mesh's faces in two batches: drawn as they are, and added onto what lies behind.
struct MeshParts {
    VertexBatch opaque, additive;
};

// The benchmark's view of a frame: every buffer draw with the modelview matrix it used.
struct BufferDrawRecord {
    uint32_t name;
    int32_t count;
    int32_t recordSize;
    float modelview[16];
};

struct LevelBuffers {
    // By room index of the room table and of the fifth generation's; by mesh index. Grown on
    // first use, emptied with the level's tables.
    std::vector<VertexBatch> rooms, roomsTRC;
    std::vector<MeshParts> meshes;
    std::vector<uint32_t> names; // every buffer made for the level's tables
    // Where every buffer draw is written down (null: nowhere); the benchmark's.
    std::vector<BufferDrawRecord> *drawRecorder = nullptr;
};

// The batch of a room (`fifth`: of the fifth generation's table) or the parts of a mesh; the
// index is one the level's table holds.
VertexBatch &roomBatch(LevelBuffers &buffers, bool fifth, int32_t room);
MeshParts &meshParts(LevelBuffers &buffers, int32_t mesh);
// True once the room's batch, or the mesh's opaque part, is built.
bool roomBuilt(const LevelBuffers &buffers, bool fifth, int32_t room);
bool meshBuilt(const LevelBuffers &buffers, int32_t mesh);
// The vertices of a room's batch (0 until it is built).
int32_t roomVertexCount(const LevelBuffers &buffers, bool fifth, int32_t room);

// Sets a batch's bytes to a copy of `n` bytes without the slack of a growth step, and to no
// storage at all when `n` is 0: a level of many small or empty rooms builds as many batches.
void fillBatch(DynArray<uint8_t> &batch, const uint8_t *bytes, size_t n);

// Uploads the batch's records as static data into its buffer, made first when it has none.
void uploadBatch(LevelBuffers &buffers, VertexBatch &batch);

// Draws a built batch's records as triangles (client arrays expected on).
void drawBatch(const LevelBuffers &buffers, const VertexBatch &batch, int32_t recordSize);

// Deletes every buffer and batch made for the level's tables. Main thread only: the loader
// empties the tables on its worker, where no GL call may be made.
void releaseLevelBuffers(LevelBuffers &buffers);
// Buffers alive now (tests, leak checks, the redraw gate).
int32_t liveLevelBufferCount(const LevelBuffers &buffers);
