// Room geometry passes. Faces come straight from the file: every vertex and texture index is
// checked here and a face that names something outside its tables is left out.
#include "render/room_geometry.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/render_buffers.h"

#include <cstring>
#include <vector>

namespace {
constexpr uint16_t kDoubleSided = 0x8000;

// Builder of interleaved records; assigned to the batch in one copy.
struct RecordWriter {
    std::vector<uint8_t> bytes;
    void put(const Vec4 &colour, const TextureCorner &corner, const void *position, size_t positionBytes) {
        size_t at = bytes.size();
        bytes.resize(at + 24 + positionBytes);
        float head[6] = {colour.x, colour.y, colour.z, colour.w, corner.u, corner.v};
        std::memcpy(&bytes[at], head, sizeof head);
        std::memcpy(&bytes[at + 24], position, positionBytes);
    }
    void moveInto(DynArray<uint8_t> &out) const { fillBatch(out, bytes.data(), bytes.size()); }
};

// The corners a face uses are all inside the vertex table.
template <typename Vertices> bool faceInRange(const Face &face, const Vertices &vertices) {
    if (face.vertexCount < 3) return false;
    int corners = face.vertexCount == 4 ? 4 : 3;
    for (int i = 0; i < corners; ++i)
        if (!vertices.inRange(face.vertices[i])) return false;
    return true;
}

void putRoomCorner(RecordWriter &w, const DynArray<RoomVertex> &vertices, const Face &face,
                   const TextureRect &rect, int corner) {
    const RoomVertex &v = vertices[face.vertices[corner]];
    const int16_t position[3] = {v.x, v.y, v.z};
    w.put(v.colour, rect.corners[corner], position, sizeof position);
}

void putLayerCorner(RecordWriter &w, const DynArray<LayerVertex> &vertices, const Face &face,
                    const TextureRect &rect, int corner) {
    const LayerVertex &v = vertices[face.vertices[corner]];
    const float position[3] = {v.x, v.y, v.z};
    w.put(v.colour, rect.corners[corner], position, sizeof position);
}

// Triangles (A, B, C) and, for a rectangle, (C, D, A) of every cached face.
template <typename Vertices, typename Put>
void appendCachedFaces(const Level &level, const DynArray<Face> &faces, const Vertices &vertices,
                       RecordWriter &w, Put put) {
    for (const Face &face : faces) {
        const TextureRect *rect = faceTexture(level, face);
        if (!rect || !isCachedFace(*rect) || !faceInRange(face, vertices)) continue;
        for (int c : {0, 1, 2})
            put(w, vertices, face, *rect, c);
        if (face.vertexCount == 4)
            for (int c : {2, 3, 0})
                put(w, vertices, face, *rect, c);
    }
}

void sendRoomCorner(const RoomVertex &v, const TextureCorner &corner) {
    glTexCoord2f(corner.u, corner.v);
    glColor4f(v.colour.x, v.colour.y, v.colour.z, 1.0f);
    glVertex3s(v.x, v.y, v.z);
}

void sendLayerCorner(const LayerVertex &v, const TextureCorner &corner) {
    glTexCoord2f(corner.u, corner.v);
    glColor4f(v.colour.x, v.colour.y, v.colour.z, 1.0f);
    glVertex3f(v.x, v.y, v.z);
}

// The blended faces of one face list, each with its own blending; `abcFirst` orders the two
// triangles of a rectangle (fifth-generation rooms send (A, B, C) first).
template <typename Vertices, typename Send>
void drawBlendedFaces(const Level &level, const DynArray<Face> &faces, const Vertices &vertices,
                      bool abcFirst, Send send) {
    for (const Face &face : faces) {
        const TextureRect *rect = faceTexture(level, face);
        if (!rect || isCachedFace(*rect) || !faceInRange(face, vertices)) continue;
        const bool doubleSided = (face.texture & kDoubleSided) != 0;
        if (doubleSided) {
            setRenderState(RS_NO_CULL);
            glDepthMask(GL_FALSE);
        }
        if (rect->attribute == 1)
            setRenderState(RS_TEXTURE | RS_DEPTH_LESS | RS_BLEND);
        else if (rect->attribute == 2)
            setRenderState(RS_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);

        static const int kAbc[3] = {0, 1, 2}, kCda[3] = {2, 3, 0};
        const int *order[2] = {kAbc, nullptr};
        if (face.vertexCount == 4) {
            order[0] = abcFirst ? kAbc : kCda;
            order[1] = abcFirst ? kCda : kAbc;
        }
        glBegin(GL_TRIANGLES);
        for (const int *triangle : order)
            if (triangle)
                for (int i = 0; i < 3; ++i)
                    send(vertices[face.vertices[triangle[i]]], rect->corners[triangle[i]]);
        glEnd();

        if (rect->attribute == 1 || rect->attribute == 2) setRenderState(RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
        if (doubleSided) {
            setRenderState(RS_CULL_BACK);
            glDepthMask(GL_TRUE);
        }
    }
}
} // namespace

const TextureRect *faceTexture(const Level &level, const Face &face) {
    int32_t index = face.texture & level.textureIndexMask;
    return level.textureRects.inRange(index) ? &level.textureRects[index] : nullptr;
}

bool isCachedFace(const TextureRect &rect) { return rect.animated == 0 && rect.attribute <= 1; }

void drawRoom(Level &level, int32_t roomIndex, uint32_t mask) {
    if (!level.rooms.inRange(roomIndex)) return;
    Room &room = level.rooms[roomIndex];
    if (room.isAlternate == 1) return; // flip-map alternates are never shown
    setRenderState(mask);
    glPushMatrix();
    glTranslatef(static_cast<float>(room.x), 0, static_cast<float>(room.z));
    RoomGeometry &g = room.geometry;
    if (g.bufferName == 0) {
        // First visit since the load: build now, draw from the next frame on.
        RecordWriter w;
        appendCachedFaces(level, g.faces, g.vertices, w, putRoomCorner);
        w.moveInto(g.batch.bytes);
        g.bufferName = uploadLevelBuffer(g.bufferName, g.batch.bytes);
    } else {
        drawLevelBuffer(g.bufferName, g.batch.bytes, kRecordSize16);
    }
    glPopMatrix();
}

void drawRoomTRC(Level &level, int32_t roomIndex, uint32_t mask) {
    if (!level.roomsTRC.inRange(roomIndex)) return;
    RoomTRC &room = level.roomsTRC[roomIndex];
    setRenderState(mask);
    glPushMatrix();
    glTranslatef(room.roomX, 0, room.roomZ);
    if (room.bufferName == 0) {
        RecordWriter w;
        for (const RoomLayer &layer : room.layers)
            appendCachedFaces(level, layer.faces, layer.vertices, w, putLayerCorner);
        w.moveInto(room.batch.bytes);
        room.bufferName = uploadLevelBuffer(room.bufferName, room.batch.bytes);
    } else {
        drawLevelBuffer(room.bufferName, room.batch.bytes, kRecordSizeF);
    }
    glPopMatrix();
}

void drawRoomAlphaFaces(Level &level, int32_t roomIndex, uint32_t mask) {
    if (!level.rooms.inRange(roomIndex)) return;
    const Room &room = level.rooms[roomIndex];
    if (room.isAlternate == 1) return;
    setRenderState(mask);
    glPushMatrix();
    glTranslatef(static_cast<float>(room.x), 0, static_cast<float>(room.z));
    drawBlendedFaces(level, room.geometry.faces, room.geometry.vertices, false, sendRoomCorner);
    glPopMatrix();
}

void drawRoomAlphaFacesTRC(Level &level, int32_t roomIndex, uint32_t mask) {
    if (!level.roomsTRC.inRange(roomIndex)) return;
    const RoomTRC &room = level.roomsTRC[roomIndex];
    setRenderState(mask);
    glPushMatrix();
    glTranslatef(room.roomX, 0, room.roomZ);
    for (const RoomLayer &layer : room.layers)
        drawBlendedFaces(level, layer.faces, layer.vertices, true, sendLayerCorner);
    glPopMatrix();
}
