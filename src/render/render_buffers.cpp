// Vertex buffer objects of rooms and meshes, and the list of names that lets a reload free
// them: the loader empties the tables on its worker thread, where no GL call may be made.
#include "render/render_buffers.h"

#include "engine/gl.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {
std::vector<GLuint> g_buffers; // every name made for the current (or a previous) level
std::vector<BufferDrawRecord> *g_recorder = nullptr;
} // namespace

void recordBufferDraws(std::vector<BufferDrawRecord> *records) { g_recorder = records; }
bool recordingBufferDraws() { return g_recorder != nullptr; }

void fillBatch(DynArray<uint8_t> &batch, const uint8_t *bytes, size_t n) {
    batch.clear();
    if (n == 0) return;
    DynArray<uint8_t> exact(0, 1, 1); // a step of 1 allocates n + 1 bytes
    exact.setCount(static_cast<int32_t>(n));
    std::memcpy(exact.data(), bytes, n);
    batch = std::move(exact);
}

uint32_t uploadLevelBuffer(uint32_t name, const DynArray<uint8_t> &bytes) {
    GLuint buffer = name;
    if (buffer == 0) {
        ext::glGenBuffersARB(1, &buffer);
        g_buffers.push_back(buffer);
    }
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    ext::glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes.count(), bytes.data(), GL_STATIC_DRAW_ARB);
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return buffer;
}

void drawLevelBuffer(uint32_t name, const DynArray<uint8_t> &bytes, int32_t recordSize) {
    int32_t count = bytes.count() / recordSize;
    if (g_recorder) {
        BufferDrawRecord r{name, count, recordSize, {}};
        glGetFloatv(GL_MODELVIEW_MATRIX, r.modelview);
        g_recorder->push_back(r);
    }
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    glColorPointer(4, GL_FLOAT, recordSize, reinterpret_cast<const void *>(0));
    glTexCoordPointer(2, GL_FLOAT, recordSize, reinterpret_cast<const void *>(16));
    if (recordSize == kRecordSize16)
        glVertexPointer(3, GL_SHORT, recordSize, reinterpret_cast<const void *>(24));
    else
        glVertexPointer(3, GL_FLOAT, recordSize, reinterpret_cast<const void *>(24));
    if (count > 0) glDrawArrays(GL_TRIANGLES, 0, count);
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void releaseLevelBuffers() {
    if (!g_buffers.empty() && ext::glDeleteBuffersARB)
        ext::glDeleteBuffersARB(static_cast<GLsizei>(g_buffers.size()), g_buffers.data());
    g_buffers.clear();
}

int32_t liveLevelBufferCount() { return static_cast<int32_t>(g_buffers.size()); }
