// Room geometry passes. Faces come straight from the file: every vertex and texture index is
// checked here and a face that names something outside its tables is left out.
#include "render/room_geometry.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/batch_records.h"
#include "render/render_buffers.h"
#include "sim/flip_map.h"

namespace {
// Splits a room's faces between two passes with one test, isCachedFace, so no face is drawn twice.
// The cached pass packs corners through a RecordWriter into the room's batch, which lives in
// LevelBuffers and is reused on later visits; the blended pass keeps nothing and resends its faces
// on each call. Both passes share atRoomOrigin for state and matrix, and faceTexture and
// faceInRange for the index checks. The two room kinds differ in vertex type, so templates take a
// small put or send function for one corner.
constexpr uint16_t kDoubleSided = 0x8000;

// Indexes the vertices unchecked, so the caller must have passed the face through faceInRange. The
// position is three 16-bit values, which has to agree with the kRecordSize16 that drawRoom draws
// with.
void putRoomCorner(RecordWriter &w, const DynArray<RoomVertex> &vertices, const Face &face,
                   const TextureRect &rect, int corner) {
    const RoomVertex &v = vertices[face.vertices[corner]];
    const int16_t position[3] = {v.x, v.y, v.z};
    w.put(v.colour, rect.corners[corner].u, rect.corners[corner].v, position, sizeof position);
}

// The float twin of putRoomCorner: its wider position goes with kRecordSizeF, and mixing the two
// would misplace each later record in the buffer.
void putLayerCorner(RecordWriter &w, const DynArray<LayerVertex> &vertices, const Face &face,
                    const TextureRect &rect, int corner) {
    const LayerVertex &v = vertices[face.vertices[corner]];
    const float position[3] = {v.x, v.y, v.z};
    w.put(v.colour, rect.corners[corner].u, rect.corners[corner].v, position, sizeof position);
}

// Triangles (A, B, C) and, for a rectangle, (C, D, A) of every cached face.
template <typename Vertices, typename Put>
void appendCachedFaces(const Level &level, const DynArray<Face> &faces, const Vertices &vertices,
                       RecordWriter &w, Put put) {
    // Records carry no index list, so shared corners are written twice: a rectangle leaves six
    // records, corners 0 1 2 2 3 0, and a triangle three.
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

// Texture coordinate and colour go before the vertex call, because glVertex takes whatever values
// are current at that moment.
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
        // The exact opposite of the test in appendCachedFaces. Changing one without the other
        // would draw faces twice or drop them.
        if (!rect || isCachedFace(*rect) || !faceInRange(face, vertices)) continue;
        const bool doubleSided = (face.texture & kDoubleSided) != 0;
        // With depth writes off, a face seen from both sides does not hide what is drawn behind it
        // later.
        if (doubleSided) {
            setRenderState(RS_NO_CULL);
            glDepthMask(GL_FALSE);
        }
        // Other attributes set nothing here: an animated face with attribute 0 is drawn in the
        // state the pass was started with.
        if (rect->attribute == 1)
            setRenderState(RS_TEXTURE | RS_DEPTH_LESS | RS_BLEND);
        else if (rect->attribute == 2)
            setRenderState(RS_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);

        static const int kAbc[3] = {0, 1, 2}, kCda[3] = {2, 3, 0};
        // A triangle leaves the second entry null and the loop below skips it. A rectangle with
        // abcFirst false sends corners 2 3 0, then 0 1 2.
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

        // Put back at once, since a following face with another attribute sets no state of its own
        // and would inherit this blending.
        if (rect->attribute == 1 || rect->attribute == 2)
            setRenderState(RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
        if (doubleSided) {
            setRenderState(RS_CULL_BACK);
            glDepthMask(GL_TRUE);
        }
    }
}
} // namespace

// The mask strips flag bits before the lookup; the 0x8000 flag is read separately in
// drawBlendedFaces. The result points into level.textureRects, so it must not outlive that table.
const TextureRect *faceTexture(const Level &level, const Face &face) {
    int32_t index = face.texture & level.textureIndexMask;
    return level.textureRects.inRange(index) ? &level.textureRects[index] : nullptr;
}

// Animated faces stay out because the buffer is filled once, with the texture coordinates baked
// into its records.
bool isCachedFace(const TextureRect &rect) { return rect.animated == 0 && rect.attribute <= 1; }

namespace {

// Runs `draw` with the render state set and the matrix moved to the room's origin.
template <typename Draw> void atRoomOrigin(uint32_t mask, float x, float z, Draw draw) {
    // Only x and z are shifted, since room vertices already hold their height in world terms. The
    // callback must leave the matrix stack balanced, or the pop restores the wrong matrix.
    setRenderState(mask);
    glPushMatrix();
    glTranslatef(x, 0, z);
    draw();
    glPopMatrix();
}

// A room's cached faces: built and uploaded at the first visit since the load, drawn from the
// buffer from the next frame on.
template <typename Build>
void drawRoomBatch(LevelBuffers &buffers, bool fifth, int32_t roomIndex, uint32_t mask, float x, float z,
                   int32_t recordSize, Build build) {
    // A nonzero buffer name is the mark that the batch was uploaded. The record size must fit what
    // the build callback writes.
    VertexBatch &batch = roomBatch(buffers, fifth, roomIndex);
    atRoomOrigin(mask, x, z, [&] {
        if (batch.buffer != 0) return drawBatch(buffers, batch, recordSize);
        RecordWriter w;
        build(w);
        // The records have to be in the batch before the upload, which is given nothing but the
        // batch.
        w.moveInto(batch.records);
        uploadBatch(buffers, batch);
    });
}

// Flip-map alternates are never shown.
const Room *shownRoom(const Level &level, int32_t roomIndex) {
    return roomDrawn(level, roomIndex, false) ? &level.rooms[roomIndex] : nullptr;
}

} // namespace

void drawRoom(const Level &level, LevelBuffers &buffers, int32_t roomIndex, uint32_t mask) {
    const Room *room = shownRoom(level, roomIndex);
    if (!room) return;
    const RoomGeometry &g = room->geometry;
    drawRoomBatch(buffers, false, roomIndex, mask, static_cast<float>(room->x), static_cast<float>(room->z),
                  kRecordSize16,
                  [&](RecordWriter &w) { appendCachedFaces(level, g.faces, g.vertices, w, putRoomCorner); });
}

// All layers of the room go into a single batch in layer order, so one draw call covers the room.
void drawRoomTRC(const Level &level, LevelBuffers &buffers, int32_t roomIndex, uint32_t mask) {
    if (!level.roomsTRC.inRange(roomIndex)) return;
    const RoomTRC &room = level.roomsTRC[roomIndex];
    drawRoomBatch(buffers, true, roomIndex, mask, room.roomX, room.roomZ, kRecordSizeF, [&](RecordWriter &w) {
        for (const RoomLayer &layer : room.layers)
            appendCachedFaces(level, layer.faces, layer.vertices, w, putLayerCorner);
    });
}

void drawRoomAlphaFaces(const Level &level, int32_t roomIndex, uint32_t mask) {
    const Room *room = shownRoom(level, roomIndex);
    if (!room) return;
    atRoomOrigin(mask, static_cast<float>(room->x), static_cast<float>(room->z), [&] {
        drawBlendedFaces(level, room->geometry.faces, room->geometry.vertices, false, sendRoomCorner);
    });
}

void drawRoomAlphaFacesTRC(const Level &level, int32_t roomIndex, uint32_t mask) {
    if (!level.roomsTRC.inRange(roomIndex)) return;
    const RoomTRC &room = level.roomsTRC[roomIndex];
    // Layers are drawn one after another in table order, with no sorting by distance.
    atRoomOrigin(mask, room.roomX, room.roomZ, [&] {
        for (const RoomLayer &layer : room.layers)
            drawBlendedFaces(level, layer.faces, layer.vertices, true, sendLayerCorner);
    });
}
