// Meshes, movables, statics and items. Mesh, movable, animation, keyframe and mesh-tree
// positions all come from the file and are checked before use; a bad one ends the drawing of
// that object quietly.
#include "render/meshes.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/batch_records.h"
#include "render/level_renderer.h"
#include "render/render_level.h"
#include "render/room_geometry.h"
#include "render/static_bake.h"
#include "sim/animation.h"
#include "sim/flip_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {
// Turns the level's mesh, movable and item tables into draw calls. An item or static is placed on
// the matrix stack; drawMovable poses a movable's meshes from keyframe words and the mesh tree,
// and drawMesh draws each from cached batches, building them when missing. While drawItems has a
// mesh batch on, small opaque parts collect in one stream kept in the renderer. That stream must
// be flushed before the object light changes or an additive part is drawn.
constexpr float k1024th = 0.3515625f;   // 360 / 1024 degrees
constexpr float k4096th = 0.087890625f; // 360 / 4096 degrees

// Five bits per channel, the first component highest and bit 15 unused: 0x7C00 gives (1, 0, 0, 0).
Vec4 lightColour(uint16_t word) {
    return make((word >> 10 & 31) / 31.0f, (word >> 5 & 31) / 31.0f, (word & 31) / 31.0f, 0);
}

// Corners A, B, C and, for a rectangle, C, D, A.
template <typename Put> void putTriangles(const Face &face, Put put) {
    for (int c : {0, 1, 2})
        put(c);
    if (face.vertexCount == 4)
        for (int c : {2, 3, 0})
            put(c);
}

void putMeshCorner(RecordWriter &w, const Vec4 &colour, float u, float v, const MeshVertex &p) {
    const int16_t position[3] = {p.x, p.y, p.z};
    w.put(colour, u, v, position, sizeof position);
}

// Sorts the faces into an opaque and an additive batch and bakes the colours into the records.
// drawMesh does not build again for another colour or lighting word, so those of the building call
// stay until the buffers are released.
void buildMeshBatches(const Level &level, LevelRenderer &renderer, const Mesh &mesh, MeshParts &parts,
                      Vec4 colour, int32_t lightingWord) {
    const bool vertexLights = mesh.lights.count() == mesh.vertices.count() && lightingWord == -1;
    RecordWriter opaque, additive;
    for (const Face &face : mesh.texturedFaces) {
        const TextureRect *rect = faceTexture(level, face);
        if (!rect || rect->animated != 0 || !faceInRange(face, mesh.vertices)) continue;
        RecordWriter &out = rect->attribute == 2 || (face.effects & 1) ? additive : opaque;
        putTriangles(face, [&](int c) {
            uint16_t v = face.vertices[c];
            putMeshCorner(out, vertexLights ? lightColour(mesh.lights[v]) : colour, rect->corners[c].u,
                          rect->corners[c].v, mesh.vertices[v]);
        });
    }
    // Coloured faces sample the centre of the white texel block.
    const Atlas &atlas = renderer.atlas;
    const float u = (atlas.width - 1.5f) / atlas.width, v = (atlas.height - 1.5f) / atlas.height;
    for (const Face &face : mesh.colouredFaces) {
        if (!faceInRange(face, mesh.vertices)) continue;
        putTriangles(face, [&](int c) {
            uint16_t i = face.vertices[c];
            // The low byte picks the palette entry, 0x1234 giving 0x34. Either base is then
            // multiplied by `colour`, whereas a textured face takes its vertex light alone.
            Vec4 base =
                vertexLights ? lightColour(mesh.lights[i]) : level.paletteColours[face.texture & 0xFF];
            Vec4 tinted = make(base.x * colour.x, base.y * colour.y, base.z * colour.z, base.w * colour.w);
            putMeshCorner(opaque, tinted, u, v, mesh.vertices[i]);
        });
    }
    if (!additive.bytes.empty()) {
        additive.moveInto(parts.additive.records);
        uploadBatch(renderer.buffers, parts.additive);
    }
    opaque.moveInto(parts.opaque.records);
    uploadBatch(renderer.buffers, parts.opaque);
}

bool frameWord(const Level &level, int64_t index, int16_t &out) {
    if (!level.frames.inRange(index)) return false;
    out = level.frames[static_cast<int32_t>(index)];
    return true;
}

// Wraps an index past the end, so with 8 words index 9 reads word 1. Callers must rule out an
// empty table first, as the remainder would divide by zero.
int32_t treeWord(const Level &level, uint64_t index) {
    return level.meshTrees[static_cast<int32_t>(index % static_cast<uint64_t>(level.meshTrees.count()))];
}

// The keyframe header: box, root offset and, in generation 1, the rotation count.
int64_t keyframeHeaderWords(const Level &level) { return level.generation == 1 ? 10 : 9; }

// The first word of the keyframe `frame` of `animation` (-1: the movable's first keyframe).
int64_t keyframeStart(const Level &level, const Movable &m, int32_t animation, int32_t frame) {
    int64_t f = m.frameOffset / 2;
    if (animation != -1 && level.animations.inRange(animation)) {
        const Animation &a = level.animations[animation];
        // Generation 1 works the size out as two rotation words a mesh plus ten header words, 40
        // for 15 meshes. With a frameOffset of 200 bytes, frameStart 10 and frame 12, the keyframe
        // starts at word 100 + 2 * 40 = 180. A frame before frameStart can give a negative result,
        // which callers reject.
        int64_t size = level.generation == 1 ? m.meshCount * 2 + 10 : a.frameSize;
        f = a.frameOffset / 2 + (static_cast<int64_t>(frame) - a.frameStart) * size;
    }
    return f;
}

// The movable's meshes that exist in the mesh table.
int32_t drawnMeshCount(const Level &level, const Movable &m) {
    int32_t n = m.meshCount;
    // A movable starting at mesh 90 with 20 meshes in a table of 100 keeps 10. A start past the
    // end gives zero or less, and the callers' loops then do not run.
    if (m.startingMesh + n >= level.meshes.count()) n = level.meshes.count() - m.startingMesh;
    return n;
}

float length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

void drawItemMovable(Level &level, LevelRenderer &renderer, int32_t movableIndex, const Item &item,
                     uint32_t mask) {
    drawMovable(level, renderer, movableIndex, item.currentAnimation, item.currentFrame, mask, item.colour,
                item.intensity1);
}

void placeItem(const Item &item) {
    glTranslatef(item.position.x, item.position.y, item.position.z);
    glRotatef(item.angleDegrees, 0, 1, 0);
}
} // namespace

namespace {
// `pose`: the matrix it is drawn with, kept on the CPU (null: GL's current modelview matrix).
// `eyeSpace`: its opaque part, moved into eye space ahead (null: drawn from its buffer).
void drawMeshAt(const Level &level, LevelRenderer &renderer, int32_t meshIndex, Vec4 colour,
                int32_t lightingWord, const PoseMatrix *pose, const EyeSpaceRecord *eyeSpace, size_t count) {
    if (!level.meshes.inRange(meshIndex)) return;
    const Mesh &mesh = level.meshes[meshIndex];
    if (mesh.vertices.count() == 5) return; // such meshes are never drawn
    MeshParts &parts = meshParts(renderer.buffers, meshIndex);
    MeshBatch &stream = renderer.meshBatch;
    if (eyeSpace) {
        appendToMeshBatch(stream, eyeSpace, count);
    } else {
        if (pose) glLoadMatrixf(pose->m);
        if (parts.opaque.buffer != 0) {
            setRenderState(RS_CULL_BACK | RS_CUTOUT);
            drawBatch(renderer.buffers, parts.opaque, kRecordSize16);
        }
    }
    if (parts.additive.buffer != 0) {
        flushMeshBatch(stream); // the additive part goes over what came before it
        if (pose) glLoadMatrixf(pose->m);
        setRenderState(RS_NO_CULL | RS_ADDITIVE);
        glDepthMask(GL_FALSE);
        drawBatch(renderer.buffers, parts.additive, kRecordSize16);
        setRenderState(RS_CULL_BACK | RS_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    if (parts.opaque.buffer == 0) buildMeshBatches(level, renderer, mesh, parts, colour, lightingWord);
}
} // namespace

void setMeshLight(LevelRenderer &renderer, Vec4 colour) {
    meshBatchLightChanging(renderer.meshBatch, colour);
    setObjectLight(colour);
}

void drawMesh(const Level &level, LevelRenderer &renderer, int32_t meshIndex, Vec4 colour,
              int32_t lightingWord) {
    drawMeshAt(level, renderer, meshIndex, colour, lightingWord, nullptr, nullptr, 0);
}

void drawPosedMesh(const Level &level, LevelRenderer &renderer, int32_t meshIndex, Vec4 colour,
                   int32_t lightingWord, const PoseMatrix &pose, const EyeSpaceRecord *eyeSpace,
                   size_t count) {
    drawMeshAt(level, renderer, meshIndex, colour, lightingWord, &pose, eyeSpace, count);
}

bool streamTakesMesh(const Level &level, const LevelBuffers &buffers, int32_t meshIndex) {
    if (!level.meshes.inRange(meshIndex) || level.meshes[meshIndex].vertices.count() == 5) return false;
    if (!meshBuilt(buffers, meshIndex)) return false;
    return meshFitsStream(buffers.meshes[static_cast<size_t>(meshIndex)].opaque.records);
}

// Decodes one of three layouts: generation 1's two words with the low one first, two words with
// the high one first, or a single word for one axis. The cursor moves only on success.
bool readMeshRotation(const Level &level, int64_t &cursor, MeshRotation &out) {
    out = MeshRotation{};
    int16_t w0, w1;
    if (!frameWord(level, cursor, w0)) return false;
    if (level.generation == 1) {
        if (!frameWord(level, cursor + 1, w1)) return false;
        cursor += 2;
        // Ten bits an axis: x from bit 20, y from bit 10, z from bit 0. Words 0x0000 and 0x1000
        // make 0x10000000, so x is 256 * 360 / 1024 = 90 degrees.
        uint32_t r = static_cast<uint32_t>(static_cast<uint16_t>(w1)) << 16 | static_cast<uint16_t>(w0);
        out.y = (r >> 10 & 0x3FF) * k1024th, out.x = (r >> 20 & 0x3FF) * k1024th,
        out.z = (r & 0x3FF) * k1024th;
        out.useY = out.useX = out.useZ = true;
        return true;
    }
    uint16_t w = static_cast<uint16_t>(w0);
    if (w >> 14 == 0) {
        if (!frameWord(level, cursor + 1, w1)) return false;
        cursor += 2;
        uint16_t w2 = static_cast<uint16_t>(w1);
        // The y angle straddles the words, four high bits in the first and six low bits in the
        // second: 0x0004 followed by 0 gives 4 * 64 = 256, or 90 degrees.
        out.y = ((w & 0xF) * 64 + (w2 >> 10)) * k1024th;
        out.x = (w >> 4 & 0x3FF) * k1024th;
        out.z = (w2 & 0x3FF) * k1024th;
        out.useY = out.useX = out.useZ = true;
        return true;
    }
    cursor += 1;
    // From generation 4 a single angle has 12 bits, before that 10, so 0x4400 there and 0x4100
    // earlier both mean 90 degrees about x.
    float angle = level.generation >= 4 ? (w & 0xFFF) * k4096th : (w & 0x3FF) * k1024th;
    switch (w >> 14) {
    case 1: out.x = angle, out.useX = true; break;
    case 2: out.y = angle, out.useY = true; break;
    default: out.z = angle, out.useZ = true; break;
    }
    return true;
}

namespace {
// The matrix calls of posing a movable, made on GL's modelview stack, or on a stack of CPU
// matrices when `pose` is given (its top is `pose`).
struct PoseCalls {
    PoseMatrix *pose;
    PoseMatrix saved[32];
    int32_t pushes = 0, limit = 32;
    void push() {
        if (pose)
            saved[pushes] = *pose;
        else
            glPushMatrix();
        ++pushes;
    }
    void pop() {
        --pushes;
        if (pose)
            *pose = saved[pushes];
        else
            glPopMatrix();
    }
    void translate(float x, float y, float z) { pose ? pose->translate(x, y, z) : glTranslatef(x, y, z); }
    void rotate(const MeshRotation &r) {
        if (r.useY) pose ? pose->rotateY(r.y) : glRotatef(r.y, 0, 1, 0);
        if (r.useX) pose ? pose->rotateX(r.x) : glRotatef(r.x, 1, 0, 0);
        if (r.useZ) pose ? pose->rotateZ(r.z) : glRotatef(r.z, 0, 0, 1);
    }
};

// Walks the movable's mesh tree at the keyframe, making each mesh's matrix with `calls`, then
// `visit(mesh)`. False when the movable is not drawn (out of range, a placeholder, or its
// keyframe out of range).
template <typename Visit>
bool walkMovable(const Level &level, int32_t movableIndex, int32_t animation, int32_t frame, PoseCalls &calls,
                 Visit visit) {
    if (!level.movables.inRange(movableIndex)) return false;
    if (movableIndex == 0 && level.generation >= 3) return false; // a placeholder: the skin is drawn instead
    const Movable &m = level.movables[movableIndex];
    const int64_t f = keyframeStart(level, m, animation, frame);
    const int64_t rotationStart = f + keyframeHeaderWords(level);
    if (f < 0 || rotationStart > level.frames.count()) return false;
    float ox = level.frames[f + 6], oy = level.frames[f + 7], oz = level.frames[f + 8];
    int64_t cursor = rotationStart;

    const int32_t n = drawnMeshCount(level, m);

    // The mesh tree pushes and pops the matrix stack. A bad tree may ask for more of either than
    // it can have: pops are only made for the tree's own pushes and pushes stop at the stack's
    // limit, so the caller's matrices are never touched.
    GLint stackDepth = 0;
    if (!calls.pose) {
        GLint stackLimit = 32;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
        glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &stackLimit);
        calls.limit = stackLimit;
    }
    int32_t flags = 0;
    uint64_t k = m.meshTreeIndex;
    for (int32_t i = 0; i < n; ++i) {
        if ((flags & 1) && calls.pushes > 0) calls.pop();
        if ((flags & 2) && stackDepth + calls.pushes < calls.limit) calls.push();
        calls.translate(ox, oy, oz);
        MeshRotation r;
        if (!readMeshRotation(level, cursor, r)) break;
        calls.rotate(r);
        visit(m.startingMesh + i);
        if (level.meshTrees.count() == 0) {
            flags = 0, ox = oy = oz = 0;
            continue;
        }
        flags = treeWord(level, k);
        ox = static_cast<int16_t>(treeWord(level, k + 1));
        oy = static_cast<int16_t>(treeWord(level, k + 2));
        oz = static_cast<int16_t>(treeWord(level, k + 3));
        k += 4;
    }
    while (calls.pushes > 0)
        calls.pop();
    return true;
}
} // namespace

void drawMovable(Level &level, LevelRenderer &renderer, int32_t movableIndex, int32_t animation,
                 int32_t frame, uint32_t mask, Vec4 colour, int32_t lightingWord) {
    setMeshLight(renderer, colour);
    setRenderState(mask);
    PoseCalls calls{nullptr};
    walkMovable(level, movableIndex, animation, frame, calls, [&](int32_t mesh) {
        drawMeshAt(level, renderer, mesh, colour, lightingWord, nullptr, nullptr, 0);
    });
}

bool poseMovable(const Level &level, int32_t movableIndex, int32_t animation, int32_t frame,
                 const PoseMatrix &base,
                 const std::function<void(int32_t mesh, const PoseMatrix &pose)> &visit) {
    PoseMatrix pose = base;
    PoseCalls calls{&pose};
    return walkMovable(level, movableIndex, animation, frame, calls,
                       [&](int32_t mesh) { visit(mesh, pose); });
}

namespace {
// `lit`: the statics' own light is set first (the fifth generation's rooms light them otherwise).
void drawStatics(const Level &level, LevelRenderer &renderer, const DynArray<RoomStatic> &statics, bool lit) {
    for (const RoomStatic &s : statics) {
        if (s.meshIndex == 0xFFFFFFFFu || !staticInView(renderer, level, s)) continue;
        glPushMatrix();
        glTranslatef(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z));
        float angle = s.rotation / 16383.0f * 90; // 16383, so 16383 is exactly a quarter turn
        if (angle != 0) glRotatef(angle, 0, 1, 0);
        if (lit) setMeshLight(renderer, s.colour);
        drawMesh(level, renderer, static_cast<int32_t>(s.meshIndex), s.colour, 0);
        glPopMatrix();
    }
}

// A room's statics from its bake when it has one, one by one otherwise; none while none is in view.
void drawPlacedStatics(const Level &level, LevelRenderer &renderer, bool fifth, int32_t room,
                       const DynArray<RoomStatic> &statics, uint32_t mask) {
    bool any = false;
    for (const RoomStatic &s : statics)
        if (s.meshIndex != 0xFFFFFFFFu && staticInView(renderer, level, s)) {
            any = true;
            break;
        }
    if (!any) return;
    setRenderState(mask);
    if (!drawBakedStatics(level, renderer, fifth, room, statics, !fifth))
        drawStatics(level, renderer, statics, !fifth);
}
} // namespace

void drawRoomStatics(const Level &level, LevelRenderer &renderer, int32_t roomIndex, uint32_t mask) {
    if (roomContentsHidden(renderer.occlusion, roomIndex) || !roomDrawn(level, roomIndex, true)) return;
    drawPlacedStatics(level, renderer, false, roomIndex, level.rooms[roomIndex].statics, mask);
}

void drawRoomStaticsTRC(const Level &level, LevelRenderer &renderer, int32_t roomIndex, uint32_t mask) {
    if (roomContentsHidden(renderer.occlusion, roomIndex) || !level.roomsTRC.inRange(roomIndex)) return;
    drawPlacedStatics(level, renderer, true, roomIndex, level.roomsTRC[roomIndex].statics, mask);
}

int32_t skinMovable(const Level &level, bool joints) {
    uint32_t id;
    if (level.generation >= 4)
        id = joints ? 9 : 8;
    else if (level.generation == 3)
        id = 315;
    else
        return 0;
    int32_t found = 0;
    // The last match wins. In generation 3 and later a result of 0 makes drawMovable stop after
    // setting the light.
    for (int32_t i = 0; i < level.movables.count(); ++i)
        if (level.movables[i].objectId == id) found = i;
    return found;
}

void drawCharacterItem(Level &level, LevelRenderer &renderer, uint32_t mask) {
    int32_t index = itemIndexByType(level, 0);
    if (!level.items.inRange(index)) return;
    const Item &item = level.items[index];
    glPushMatrix();
    placeItem(item);
    if (item.movableIndex == 0) {
        // The inner push keeps the skin's pose off the joints, which must start from the item's
        // placement too.
        glPushMatrix();
        drawItemMovable(level, renderer, skinMovable(level, false), item, mask);
        glPopMatrix();
        if (level.generation >= 4) drawItemMovable(level, renderer, skinMovable(level, true), item, mask);
    } else {
        drawItemMovable(level, renderer, item.movableIndex, item, mask);
    }
    glPopMatrix();
}

// Adds up the offsets as if the meshes formed one chain, which no branching or rotation can
// exceed: a root offset of length 5, tree offsets of 3 and 4 and a widest mesh of 2 give 14.
float movableReach(const Level &level, const LevelBuffers &buffers, int32_t movableIndex, int32_t animation,
                   int32_t frame) {
    if (!level.movables.inRange(movableIndex)) return -1;
    const Movable &m = level.movables[movableIndex];
    const int64_t f = keyframeStart(level, m, animation, frame);
    if (f < 0 || f + keyframeHeaderWords(level) > level.frames.count()) return -1;
    // Each mesh's origin lies within the root offset plus the offsets of the tree leading to it,
    // turned however the keyframe turns them; its vertices within its own reach of that.
    float reach = length(level.frames[f + 6], level.frames[f + 7], level.frames[f + 8]);
    const int32_t n = drawnMeshCount(level, m);
    float widest = 0;
    uint64_t k = m.meshTreeIndex;
    for (int32_t i = 0; i < n; ++i) {
        // The second mesh reads the first four tree words, as in drawMovable. This comes before
        // the skips below, since later meshes may hang from an undrawn one.
        if (i > 0 && level.meshTrees.count() > 0) {
            reach += length(static_cast<int16_t>(treeWord(level, k + 1)),
                            static_cast<int16_t>(treeWord(level, k + 2)),
                            static_cast<int16_t>(treeWord(level, k + 3)));
            k += 4;
        }
        const int32_t meshIndex = m.startingMesh + i;
        if (!level.meshes.inRange(meshIndex)) continue;
        const Mesh &mesh = level.meshes[meshIndex];
        if (mesh.vertices.count() == 5 || mesh.vertices.count() == 0) continue; // never drawn
        if (!meshBuilt(buffers, meshIndex)) return -1; // its batches are built when it is next drawn
        const Vec4 &lo = mesh.boundsMin, &hi = mesh.boundsMax;
        // The larger size on each axis gives the farthest box corner: x from -3 to 2, y from 0 to
        // 4 and z at 0 reach 5.
        widest = std::max(widest, length(std::max(std::fabs(lo.x), std::fabs(hi.x)),
                                         std::max(std::fabs(lo.y), std::fabs(hi.y)),
                                         std::max(std::fabs(lo.z), std::fabs(hi.z))));
    }
    return reach + widest;
}
