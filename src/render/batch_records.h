// The interleaved vertex records of room and mesh batches (colour, texture corner, position),
// built on the CPU and handed to the batch in one copy; and the check that a face's corners lie
// inside its vertex table, which every pass makes before it reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "level/level.h"
#include "render/render_buffers.h"

struct RecordWriter {
    std::vector<uint8_t> bytes;
    // Colour and texture corner as six floats, then the position (three i16 or three f32).
    void put(const Vec4 &colour, float u, float v, const void *position, size_t positionBytes) {
        size_t at = bytes.size();
        bytes.resize(at + 24 + positionBytes);
        const float head[6] = {colour.x, colour.y, colour.z, colour.w, u, v};
        std::memcpy(&bytes[at], head, sizeof head);
        std::memcpy(&bytes[at + 24], position, positionBytes);
    }
    void moveInto(DynArray<uint8_t> &out) const { fillBatch(out, bytes.data(), bytes.size()); }
};

// The corners a face uses (three, or four for a rectangle) are all inside `vertices`.
template <typename Vertices> bool faceInRange(const Face &face, const Vertices &vertices) {
    if (face.vertexCount < 3) return false;
    int corners = face.vertexCount == 4 ? 4 : 3;
    for (int i = 0; i < corners; ++i)
        if (!vertices.inRange(face.vertices[i])) return false;
    return true;
}
