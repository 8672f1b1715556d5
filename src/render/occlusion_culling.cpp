// Occlusion queries of the rooms' contents against the depth the rooms left.
#include "render/occlusion_culling.h"

#include "engine/gl.h"
#include "engine/frustum.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/meshes.h"
#include "render/view_culling.h"

#include <algorithm>
#include <vector>

bool occlusionCullingEnabled = true;
int32_t occlusionWorthFrom = 256;

namespace {
struct QueryEntries {
    PFNGLGENQUERIESARBPROC gen = nullptr;
    PFNGLDELETEQUERIESARBPROC remove = nullptr;
    PFNGLBEGINQUERYARBPROC begin = nullptr;
    PFNGLENDQUERYARBPROC end = nullptr;
    PFNGLGETQUERYOBJECTUIVARBPROC result = nullptr;
    bool fetched = false;
    bool ok() const { return gen && remove && begin && end && result; }
};
QueryEntries g_gl;

std::vector<GLuint> g_queries;   // the pool, grown to the most rooms tested at once
std::vector<uint8_t> g_hidden;   // per room of the table in use, this frame
int32_t g_hiddenCount = 0;

// The contents of one room: the union of the boxes of what would be drawn.
struct Contents {
    Vec4 min, max;
    bool any = false;
    bool untestable = false; // holds something whose extent is unknown: drawn whatever
    void add(Vec4 lo, Vec4 hi) {
        if (!any) min = lo, max = hi, any = true;
        else
            min = make(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)),
            max = make(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
    }
};

bool fetchEntries() {
    if (!g_gl.fetched) {
        g_gl.fetched = true;
        g_gl.gen = reinterpret_cast<PFNGLGENQUERIESARBPROC>(optionalGlEntryPoint("glGenQueriesARB"));
        g_gl.remove = reinterpret_cast<PFNGLDELETEQUERIESARBPROC>(optionalGlEntryPoint("glDeleteQueriesARB"));
        g_gl.begin = reinterpret_cast<PFNGLBEGINQUERYARBPROC>(optionalGlEntryPoint("glBeginQueryARB"));
        g_gl.end = reinterpret_cast<PFNGLENDQUERYARBPROC>(optionalGlEntryPoint("glEndQueryARB"));
        g_gl.result =
            reinterpret_cast<PFNGLGETQUERYOBJECTUIVARBPROC>(optionalGlEntryPoint("glGetQueryObjectuivARB"));
    }
    return g_gl.ok();
}

Vec4 corner(Vec4 min, Vec4 max, int k) {
    return make(k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z);
}

// Clip-space z + w and w of a point: z + w is about twice its distance past the near plane.
void clipDepth(const float clip[16], Vec4 p, float &zPlusW, float &w) {
    const float z = clip[2] * p.x + clip[6] * p.y + clip[10] * p.z + clip[14];
    w = clip[3] * p.x + clip[7] * p.y + clip[11] * p.z + clip[15];
    zPlusW = z + w;
}

// Pads the box so that its faces lie clearly in front of whatever it holds, in depth as the
// depth buffer resolves it: the step of a 24-bit depth grows with the square of the distance
// (about 60 units at 30 000), and a face's interpolated depth may be off by a few steps.
// False when the padded box comes near the near plane.
bool padForQuery(const float clip[16], Vec4 &min, Vec4 &max) {
    float farthest = 0;
    for (int k = 0; k < 8; ++k) {
        float zw, w;
        clipDepth(clip, corner(min, max, k), zw, w);
        if (!(zw > 1)) return false;
        farthest = std::max(farthest, w);
    }
    const float pad = 32 + farthest * farthest / 1.0e6f;
    min = subtract(min, make(pad, pad, pad));
    max = add(max, make(pad, pad, pad));
    for (int k = 0; k < 8; ++k) {
        float zw, w;
        clipDepth(clip, corner(min, max, k), zw, w);
        if (!(zw > 1)) return false;
    }
    return true;
}

// The faces of the box that face the eye, which lies outside it: every line of sight that
// meets the box enters it through one of them, so they cover all the box covers.
void drawFacingSides(Vec4 a, Vec4 b, Vec4 eye) {
    glBegin(GL_QUADS);
    for (int axis = 0; axis < 3; ++axis) {
        const float e = axis == 0 ? eye.x : axis == 1 ? eye.y : eye.z;
        const float lo = axis == 0 ? a.x : axis == 1 ? a.y : a.z, hi = axis == 0 ? b.x : axis == 1 ? b.y : b.z;
        if (e >= lo && e <= hi) continue;
        const float at = e < lo ? lo : hi;
        // The other two axes, in turn.
        const float u0 = axis == 0 ? a.y : a.x, u1 = axis == 0 ? b.y : b.x;
        const float v0 = axis == 2 ? a.y : a.z, v1 = axis == 2 ? b.y : b.z;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            if (axis == 0) glVertex3f(at, us[k], vs[k]);
            else if (axis == 1) glVertex3f(us[k], at, vs[k]);
            else glVertex3f(us[k], vs[k], at);
        }
    }
    glEnd();
}

// What drawRoomStatics(TRC) and drawItems would draw, gathered by room. Returns how many
// statics and items that is.
int32_t gatherContents(const Level &level, std::vector<Contents> &rooms) {
    int32_t things = 0;
    const bool classic = level.rooms.count() > 0;
    const int32_t count = static_cast<int32_t>(rooms.size());
    for (int32_t r = 0; r < count; ++r) {
        const DynArray<RoomStatic> &statics = classic ? level.rooms[r].statics : level.roomsTRC[r].statics;
        for (const RoomStatic &s : statics) {
            if (s.meshIndex == 0xFFFFFFFFu || !staticInView(level, s)) continue;
            Vec4 lo, hi;
            ++things;
            if (staticBox(level, s, lo, hi)) rooms[r].add(lo, hi);
            else rooms[r].untestable = true;
        }
    }
    for (const Item &item : level.items) {
        if (item.movableIndex == -1 || item.movableIndex == 0) continue;
        if (item.room < 0 || item.room >= count) continue; // drawn whatever
        if (!itemInView(level, item)) continue;
        const float reach = movableReach(level, item.movableIndex, item.currentAnimation, item.currentFrame);
        if (!itemReachInView(item, reach)) continue;
        ++things;
        if (!(reach >= 0)) {
            rooms[item.room].untestable = true;
            continue;
        }
        const Vec4 r = make(reach, reach, reach);
        rooms[item.room].add(subtract(item.position, r), add(item.position, r));
    }
    return things;
}
} // namespace

void testRoomContents(const Level &level) {
    g_hidden.clear();
    g_hiddenCount = 0;
    if (!occlusionCullingEnabled || !viewCullingActive()) return;
    // Statics are drawn by both room tables, items by the one in use: with both filled, a
    // room number would not say which.
    if (level.rooms.count() > 0 && level.roomsTRC.count() > 0) return;
    const int32_t count = level.rooms.count() > 0 ? level.rooms.count() : level.roomsTRC.count();
    if (count == 0 || !fetchEntries()) return;

    std::vector<Contents> rooms(static_cast<size_t>(count));
    if (gatherContents(level, rooms) < occlusionWorthFrom) return;

    float projection[16], modelView[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    multiplyMatrices(projection, modelView, clip);
    const Vec4 eye = eyeFromModelView(modelView);

    std::vector<int32_t> tested;
    std::vector<std::pair<Vec4, Vec4>> boxes;
    for (int32_t r = 0; r < count; ++r) {
        Contents &c = rooms[static_cast<size_t>(r)];
        if (!c.any || c.untestable) continue;
        if (!padForQuery(clip, c.min, c.max)) continue;
        tested.push_back(r);
        boxes.emplace_back(c.min, c.max);
    }
    if (tested.empty()) return;
    if (g_queries.size() < tested.size()) {
        const size_t had = g_queries.size();
        g_queries.resize(tested.size());
        g_gl.gen(static_cast<GLsizei>(tested.size() - had), g_queries.data() + had);
    }

    // Nothing is written: the boxes only count the pixels where they would pass the test the
    // contents are drawn with (less, on), untextured and with no alpha test to drop a pixel.
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    GLboolean colourMask[4], depthMask;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    for (size_t k = 0; k < tested.size(); ++k) {
        g_gl.begin(GL_SAMPLES_PASSED_ARB, g_queries[k]);
        drawFacingSides(boxes[k].first, boxes[k].second, eye);
        g_gl.end(GL_SAMPLES_PASSED_ARB);
    }
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);

    g_hidden.assign(static_cast<size_t>(count), 0);
    for (size_t k = 0; k < tested.size(); ++k) {
        GLuint passed = 1;
        g_gl.result(g_queries[k], GL_QUERY_RESULT_ARB, &passed);
        if (passed == 0) g_hidden[static_cast<size_t>(tested[k])] = 1, ++g_hiddenCount;
    }
}

bool roomContentsHidden(int32_t room) {
    return room >= 0 && static_cast<size_t>(room) < g_hidden.size() && g_hidden[static_cast<size_t>(room)] != 0;
}

int32_t hiddenRoomContentsCount() { return g_hiddenCount; }

void releaseOcclusionQueries() {
    if (!g_queries.empty() && g_gl.remove) g_gl.remove(static_cast<GLsizei>(g_queries.size()), g_queries.data());
    g_queries.clear();
    g_hidden.clear();
    g_hiddenCount = 0;
}
