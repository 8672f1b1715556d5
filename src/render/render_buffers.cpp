// Vertex buffer objects of rooms and meshes, kept by index beside the level's tables, and the
// list of their names that lets a reload free them in one call.
#include "render/render_buffers.h"

#include "engine/gl.h"

#include <cstring>
#include <utility>

namespace {
// Growing default-constructs the entries in between: index 5 on an empty table makes six, all with
// buffer 0 and so not built. The index must not be negative, and a growth may move the entries, so
// a reference taken earlier from the same table can dangle.
template <typename T> T &grownTo(std::vector<T> &table, int32_t index) {
    if (static_cast<size_t>(index) >= table.size()) table.resize(static_cast<size_t>(index) + 1);
    return table[static_cast<size_t>(index)];
}

// Never grows the table, so asking about a room or mesh that has no entry yet gives null.
template <typename T> const T *entry(const std::vector<T> &table, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < table.size() ? &table[static_cast<size_t>(index)]
                                                                   : nullptr;
}
} // namespace

VertexBatch &roomBatch(LevelBuffers &buffers, bool fifth, int32_t room) {
    return grownTo(fifth ? buffers.roomsTRC : buffers.rooms, room);
}

MeshParts &meshParts(LevelBuffers &buffers, int32_t mesh) { return grownTo(buffers.meshes, mesh); }

bool roomBuilt(const LevelBuffers &buffers, bool fifth, int32_t room) {
    const VertexBatch *batch = entry(fifth ? buffers.roomsTRC : buffers.rooms, room);
    // The buffer name decides, not the record count: a room without cached faces counts as built
    // once uploaded.
    return batch && batch->buffer != 0;
}

int32_t roomVertexCount(const LevelBuffers &buffers, bool fifth, int32_t room) {
    const VertexBatch *batch = entry(fifth ? buffers.roomsTRC : buffers.rooms, room);
    if (!batch || batch->buffer == 0) return 0;
    return batch->records.count() / (fifth ? kRecordSizeF : kRecordSize16);
}

bool meshBuilt(const LevelBuffers &buffers, int32_t mesh) {
    const MeshParts *parts = entry(buffers.meshes, mesh);
    // Only the opaque part is tested, so it needs an upload even when all the mesh's faces are
    // additive.
    return parts && parts->opaque.buffer != 0;
}

void fillBatch(DynArray<uint8_t> &batch, const uint8_t *bytes, size_t n) {
    batch.clear();
    if (n == 0) return;
    DynArray<uint8_t> exact(0, 1, 1); // a step of 1 allocates n + 1 bytes
    exact.setCount(static_cast<int32_t>(n));
    std::memcpy(exact.data(), bytes, n);
    batch = std::move(exact);
}

void uploadBatch(LevelBuffers &buffers, VertexBatch &batch) {
    if (batch.buffer == 0) {
        GLuint name = 0;
        ext::glGenBuffersARB(1, &name);
        // releaseLevelBuffers deletes by this list alone; a refilled batch keeps its name, so each
        // is listed once.
        buffers.names.push_back(name);
        batch.buffer = name;
    }
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, batch.buffer);
    ext::glBufferDataARB(GL_ARRAY_BUFFER_ARB, batch.records.count(), batch.records.data(),
                         GL_STATIC_DRAW_ARB);
    // With a buffer left bound, later client array pointers would be taken as offsets into it.
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void drawBatch(const LevelBuffers &buffers, const VertexBatch &batch, int32_t recordSize) {
    int32_t count = batch.records.count() / recordSize;
    if (buffers.drawRecorder) {
        BufferDrawRecord r{batch.buffer, count, recordSize, {}};
        glGetFloatv(GL_MODELVIEW_MATRIX, r.modelview);
        buffers.drawRecorder->push_back(r);
    }
    // Bound before the pointer calls, since each captures the current binding. Colour fills bytes
    // 0 to 15 and u v 16 to 23, so position starts at 24.
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, batch.buffer);
    glColorPointer(4, GL_FLOAT, recordSize, reinterpret_cast<const void *>(0));
    glTexCoordPointer(2, GL_FLOAT, recordSize, reinterpret_cast<const void *>(16));
    if (recordSize == kRecordSize16)
        glVertexPointer(3, GL_SHORT, recordSize, reinterpret_cast<const void *>(24));
    else
        glVertexPointer(3, GL_FLOAT, recordSize, reinterpret_cast<const void *>(24));
    if (count > 0) glDrawArrays(GL_TRIANGLES, 0, count);
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void releaseLevelBuffers(LevelBuffers &buffers) {
    if (!buffers.names.empty() && ext::glDeleteBuffersARB)
        ext::glDeleteBuffersARB(static_cast<GLsizei>(buffers.names.size()), buffers.names.data());
    // The tables must go along with the names: a batch that kept a deleted name would still pass
    // for built.
    buffers.names.clear();
    buffers.rooms.clear();
    buffers.roomsTRC.clear();
    buffers.meshes.clear();
}

int32_t liveLevelBufferCount(const LevelBuffers &buffers) {
    // Counts names rather than table entries, as grownTo also leaves entries without a buffer.
    return static_cast<int32_t>(buffers.names.size());
}
