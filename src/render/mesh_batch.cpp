// The pending records are kept in 36-byte float records in eye space, drawn from client memory
// (no buffer object: the stream changes every frame and is drawn once).
#include "render/mesh_batch.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "render/render_buffers.h"

#include <cmath>
#include <cstring>

static_assert(sizeof(EyeSpaceRecord) == kRecordSizeF, "the stream uses the float record layout");

namespace {
// The most corners one draw of the stream holds. The software driver's work for a draw whose
// triangles it must clip grows faster than the draw (it walks all of the draw's corners at each
// step of its own), so a long stream is drawn in pieces: measured on the large level, pieces
// of 128 to 1024 corners draw the heavy views half as fast again as one draw per batch, and
// 2048 loses most of that.
constexpr size_t kLongestDraw = 512;
} // namespace

bool meshBatchWanted(const MeshBatch &batch, const LevelBuffers &buffers) {
    return batch.enabled && !buffers.drawRecorder;
}

void beginMeshBatch(MeshBatch &batch, const LevelBuffers &buffers) {
    if (!meshBatchWanted(batch, buffers)) return;
    batch.active = true;
    batch.lightKnown = false;
    batch.records.clear();
}

void endMeshBatch(MeshBatch &batch) {
    if (!batch.active) return;
    flushMeshBatch(batch);
    batch.active = false;
}

bool meshFitsStream(const DynArray<uint8_t> &records) {
    // 16 triangles: measured on the large level, a box of 12 gains a fifth in the heaviest views
    // and 24 already loses as much in the lighter ones.
    constexpr int32_t kMostRecords = 48;
    return records.count() / kRecordSize16 <= kMostRecords;
}

EyeSpaceView currentEyeSpaceView() {
    EyeSpaceView view;
    // Front faces are clockwise on the screen: in eye space the eye then lies on the side of a
    // front face's plane its corners' cross product points away from, unless the projection
    // mirrors one axis.
    glGetFloatv(GL_PROJECTION_MATRIX, view.projection);
    view.frontSign = view.projection[0] * view.projection[5] < 0 ? -1.0f : 1.0f;
    return view;
}

void PoseMatrix::translate(float x, float y, float z) {
    for (int r = 0; r < 4; ++r)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

namespace {
// Columns a and b of the matrix turned by the angle: a' = c a + s b, b' = c b - s a.
void turnColumns(float *m, int a, int b, float degrees) {
    const float radians = degrees * 3.14159265358979f / 180;
    const float c = std::cos(radians), s = std::sin(radians);
    for (int r = 0; r < 4; ++r) {
        const float x = m[4 * a + r], y = m[4 * b + r];
        m[4 * a + r] = c * x + s * y;
        m[4 * b + r] = c * y - s * x;
    }
}

// The sides of the view (left, right, bottom, top, near, far) an eye-space point lies past,
// one bit each, by a little more than rounding could move it.
unsigned outsideView(const float p[16], const float *e) {
    const float x = p[0] * e[0] + p[4] * e[1] + p[8] * e[2] + p[12];
    const float y = p[1] * e[0] + p[5] * e[1] + p[9] * e[2] + p[13];
    const float z = p[2] * e[0] + p[6] * e[1] + p[10] * e[2] + p[14];
    const float w = p[3] * e[0] + p[7] * e[1] + p[11] * e[2] + p[15];
    const float low = -w - 1e-4f * std::fabs(w), high = w + 1e-4f * std::fabs(w);
    return unsigned{x < low} | unsigned{x > high} << 1 | unsigned{y < low} << 2 | unsigned{y > high} << 3 |
           unsigned{z < low} << 4 | unsigned{z > high} << 5;
}
} // namespace

void PoseMatrix::rotateY(float degrees) { turnColumns(m, 2, 0, degrees); }
void PoseMatrix::rotateX(float degrees) { turnColumns(m, 1, 2, degrees); }
void PoseMatrix::rotateZ(float degrees) { turnColumns(m, 0, 1, degrees); }

namespace {
// Which sides of the view every corner of the posed box lies past (`all`), and whether each
// corner lies in front of the eye and past none (`inside`): then so does every point in the box,
// as the tests are linear where w is positive.
void boxSides(const EyeSpaceView &view, const float *m, Vec4 lo, Vec4 hi, unsigned &all, bool &inside) {
    all = 0x3F;
    unsigned any = 0;
    bool ahead = true;
    for (int k = 0; k < 8; ++k) {
        const float x = k & 1 ? hi.x : lo.x, y = k & 2 ? hi.y : lo.y, z = k & 4 ? hi.z : lo.z;
        float e[3];
        for (int r = 0; r < 3; ++r)
            e[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
        const float *p = view.projection;
        ahead = ahead && p[3] * e[0] + p[7] * e[1] + p[11] * e[2] + p[15] > 0;
        const unsigned sides = outsideView(p, e);
        all &= sides, any |= sides;
    }
    inside = ahead && any == 0;
}
} // namespace

size_t moveIntoEyeSpace(const EyeSpaceView &view, const DynArray<uint8_t> &records, const PoseMatrix &pose,
                        Vec4 boundsMin, Vec4 boundsMax, std::vector<EyeSpaceRecord> &out) {
    const int32_t n = records.count() / kRecordSize16 / 3 * 3;
    if (n <= 0) return 0;
    const float *m = pose.m;
    // A mesh wholly past one side is clipped away whole; one wholly inside needs no test by
    // triangle.
    unsigned all;
    bool inside;
    boxSides(view, m, boundsMin, boundsMax, all, inside);
    if (all != 0) return 0;
    const size_t start = out.size();
    size_t kept = start;
    out.resize(start + static_cast<size_t>(n));
    const uint8_t *in = records.data();
    for (int32_t t = 0; t < n; t += 3) {
        EyeSpaceRecord *corners = out.data() + kept;
        for (int c = 0; c < 3; ++c, in += kRecordSize16) {
            std::memcpy(&corners[c], in, 24); // colour and texture coordinates
            int16_t p[3];
            std::memcpy(p, in + 24, sizeof p);
            const float x = p[0], y = p[1], z = p[2];
            for (int r = 0; r < 3; ++r)
                corners[c].position[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
        }
        // A triangle whose back the eye sees would be culled by GL: it is left out here, where
        // it costs a cross product rather than the driver's whole vertex pipeline.
        const float *a = corners[0].position, *b = corners[1].position, *c = corners[2].position;
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                    v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float facing = a[0] * (u[1] * v[2] - u[2] * v[1]) + a[1] * (u[2] * v[0] - u[0] * v[2]) +
                             a[2] * (u[0] * v[1] - u[1] * v[0]);
        if (facing * view.frontSign > 0 &&
            (inside || (outsideView(view.projection, a) & outsideView(view.projection, b) &
                        outsideView(view.projection, c)) == 0))
            kept += 3;
    }
    out.resize(kept);
    return kept - start;
}

void appendToMeshBatch(MeshBatch &batch, const EyeSpaceRecord *records, size_t count) {
    if (count == 0) return;
    if (batch.records.size() + count > kLongestDraw) flushMeshBatch(batch);
    batch.records.insert(batch.records.end(), records, records + count);
}

void flushMeshBatch(MeshBatch &batch) {
    if (!batch.active || batch.records.empty()) return;
    float saved[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, saved);
    glLoadIdentity();
    setRenderState(RS_CULL_BACK | RS_CUTOUT);
    const EyeSpaceRecord *base = batch.records.data();
    glColorPointer(4, GL_FLOAT, kRecordSizeF, base->colour);
    glTexCoordPointer(2, GL_FLOAT, kRecordSizeF, &base->u);
    glVertexPointer(3, GL_FLOAT, kRecordSizeF, base->position);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.records.size()));
    glLoadMatrixf(saved);
    batch.records.clear();
}

void meshBatchLightChanging(MeshBatch &batch, Vec4 colour) {
    if (!batch.active) return;
    const bool same = batch.lightKnown && std::memcmp(&colour, &batch.light, sizeof colour) == 0;
    if (!same) flushMeshBatch(batch);
    batch.light = colour;
    batch.lightKnown = true;
}
