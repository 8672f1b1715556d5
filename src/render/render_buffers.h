// Vertex buffer objects of the loaded level's rooms and meshes: creation, drawing of the
// interleaved 30- and 36-byte records, and the release of a level's buffers on reload.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dynarray.h"

struct Level;

constexpr int32_t kRecordSize16 = 30; // colour 4 x f32, u v 2 x f32, position 3 x i16
constexpr int32_t kRecordSizeF = 36;  // colour 4 x f32, u v 2 x f32, position 3 x f32

// Sets a batch's bytes to a copy of `n` bytes without the slack of a growth step, and to no
// storage at all when `n` is 0: a level of many small or empty rooms builds as many batches.
void fillBatch(DynArray<uint8_t> &batch, const uint8_t *bytes, size_t n);

// Uploads `bytes` as static data into `name` (a new name is generated when it is 0) and
// remembers the name for releaseLevelBuffers. Returns the name.
uint32_t uploadLevelBuffer(uint32_t name, const DynArray<uint8_t> &bytes);

// Draws the records of a built buffer as triangles (client arrays expected on).
void drawLevelBuffer(uint32_t name, const DynArray<uint8_t> &bytes, int32_t recordSize);

// The benchmark's view of a frame: every buffer draw with the modelview matrix it used.
struct BufferDrawRecord {
    uint32_t name;
    int32_t count;
    int32_t recordSize;
    float modelview[16];
};
// Records each drawLevelBuffer call into `records` (null stops recording).
void recordBufferDraws(std::vector<BufferDrawRecord> *records);
bool recordingBufferDraws();

// Deletes every buffer made for the level's rooms and meshes. The Level's tables may already
// be gone: the names are kept here, not read from the tables. Main thread only, while no table
// that still holds one of these names will be drawn again (before resetLevel, at tear-down,
// or once levelReady has been seen at 0).
void releaseLevelBuffers();
// Buffers alive now (tests, leak checks).
int32_t liveLevelBufferCount();
