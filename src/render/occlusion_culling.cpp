// Occlusion queries of rooms and of their contents against the depth drawn before them.
#include "render/occlusion_culling.h"

#include "engine/frustum.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/level_renderer.h"
#include "render/meshes.h"

#include <algorithm>
#include <vector>

void RoomContents::add(Vec4 lo, Vec4 hi) {
    if (!any)
        min = lo, max = hi, any = true;
    else
        min = make(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)),
        max = make(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
}

namespace {
// The query entry points, fetched once: they belong to the process's one GL context, not to
// a level, so every renderer shares them.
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

// The rests differ by room, so the rooms of one view do not all come up for a test in the same
// frame.
constexpr uint8_t kRestFrames = 4;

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
        const float lo = axis == 0   ? a.x
                         : axis == 1 ? a.y
                                     : a.z,
                    hi = axis == 0   ? b.x
                         : axis == 1 ? b.y
                                     : b.z;
        if (e >= lo && e <= hi) continue;
        const float at = e < lo ? lo : hi;
        // The other two axes, in turn.
        const float u0 = axis == 0 ? a.y : a.x, u1 = axis == 0 ? b.y : b.x;
        const float v0 = axis == 2 ? a.y : a.z, v1 = axis == 2 ? b.y : b.z;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            if (axis == 0)
                glVertex3f(at, us[k], vs[k]);
            else if (axis == 1)
                glVertex3f(us[k], at, vs[k]);
            else
                glVertex3f(us[k], vs[k], at);
        }
    }
    glEnd();
}

// What drawRoomStatics(TRC) and drawItems would draw, gathered by room. Returns how many
// statics and items that is.
int32_t gatherContents(const LevelRenderer &renderer, const Level &level, std::vector<RoomContents> &rooms) {
    int32_t things = 0;
    const bool classic = level.rooms.count() > 0;
    const int32_t count = static_cast<int32_t>(rooms.size());
    for (int32_t r = 0; r < count; ++r) {
        const DynArray<RoomStatic> &statics = classic ? level.rooms[r].statics : level.roomsTRC[r].statics;
        for (const RoomStatic &s : statics) {
            if (s.meshIndex == 0xFFFFFFFFu || !staticInView(renderer, level, s)) continue;
            Vec4 lo, hi;
            ++things;
            if (staticBox(renderer.buffers, level, s, lo, hi))
                rooms[r].add(lo, hi);
            else
                rooms[r].untestable = true;
        }
    }
    const ViewCulling &culling = renderer.viewCulling;
    for (size_t k = 0; k < culling.items.size(); ++k) {
        const Item &item = level.items[culling.items[k]];
        if (item.room < 0 || item.room >= count) continue; // drawn whatever
        ++things;
        const float reach = culling.itemReach[k];
        if (!(reach >= 0)) {
            rooms[item.room].untestable = true;
            continue;
        }
        const Vec4 r = make(reach, reach, reach);
        rooms[item.room].add(subtract(item.position, r), add(item.position, r));
    }
    return things;
}

// True while a room seen lately is still resting (one frame of its rest is used up).
bool resting(std::vector<uint8_t> &rests, int32_t room) {
    uint8_t &left = rests[static_cast<size_t>(room)];
    if (left == 0) return false;
    --left;
    return true;
}

// Draws the box of each room in `tested` as a query against the depth drawn so far. A room no
// pixel of whose box passed is flagged in `hidden` and counted; a room seen is given a rest.
// Nothing is written: the boxes only count the pixels where they would pass the test the rooms
// and their contents are drawn with (less, on), untextured and with no alpha test to drop a
// pixel.
void testBoxes(OcclusionCulling &occlusion, const std::vector<int32_t> &tested,
               const std::vector<std::pair<Vec4, Vec4>> &boxes, std::vector<uint8_t> &hidden,
               int32_t &hiddenCount, std::vector<uint8_t> &rests, const std::function<bool()> &meanwhile) {
    if (tested.empty()) return;
    std::vector<uint32_t> &queries = occlusion.queries;
    if (queries.size() < boxes.size()) {
        const size_t had = queries.size();
        queries.resize(boxes.size());
        g_gl.gen(static_cast<GLsizei>(boxes.size() - had), queries.data() + had);
    }
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    GLboolean colourMask[4], depthMask;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    for (size_t k = 0; k < boxes.size(); ++k) {
        g_gl.begin(GL_SAMPLES_PASSED_ARB, queries[k]);
        drawFacingSides(boxes[k].first, boxes[k].second, occlusion.frame.eye);
        g_gl.end(GL_SAMPLES_PASSED_ARB);
    }
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    if (meanwhile) {
        glFlush(); // the rasterizer starts on what is drawn so far
        GLuint answered = 0;
        do
            g_gl.result(queries[boxes.size() - 1], GL_QUERY_RESULT_AVAILABLE_ARB, &answered);
        while (!answered && meanwhile());
    }
    for (size_t k = 0; k < boxes.size(); ++k) {
        GLuint passed = 1;
        g_gl.result(queries[k], GL_QUERY_RESULT_ARB, &passed);
        const size_t r = static_cast<size_t>(tested[k]);
        if (passed == 0)
            hidden[r] = 1, ++hiddenCount;
        else
            rests[r] = static_cast<uint8_t>(kRestFrames + r % kRestFrames);
    }
}
} // namespace

void beginOcclusionTests(LevelRenderer &renderer, const Level &level) {
    OcclusionCulling &o = renderer.occlusion;
    OcclusionFrame &f = o.frame;
    f.on = false;
    f.hiddenRooms = f.hiddenContents = 0;
    f.roomHidden.clear();
    f.contentsHidden.clear();
    if (!o.enabled || !renderer.viewCulling.active) return;
    if (o.sparseRest > 0) { // lately too sparse to test: not counted again for a few frames
        --o.sparseRest;
        return;
    }
    // Statics are drawn by both room tables, items by the one in use: with both filled, a
    // room number would not say which.
    if (level.rooms.count() > 0 && level.roomsTRC.count() > 0) return;
    f.count = level.rooms.count() > 0 ? level.rooms.count() : level.roomsTRC.count();
    if (f.count == 0 || !fetchEntries()) return;
    f.contents.assign(static_cast<size_t>(f.count), RoomContents{});
    if (gatherContents(renderer, level, f.contents) < o.worthFrom) {
        o.sparseRest = kRestFrames;
        return;
    }

    float projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    multiplyMatrices(projection, modelView, f.clip);
    f.eye = eyeFromModelView(modelView);
    if (o.rest.size() != static_cast<size_t>(f.count))
        o.rest.assign(static_cast<size_t>(f.count), 0), o.roomRest.assign(static_cast<size_t>(f.count), 0);
    f.roomHidden.assign(static_cast<size_t>(f.count), 0);
    f.contentsHidden.assign(static_cast<size_t>(f.count), 0);
    f.on = true;
}

size_t occludingRoomCount(const LevelRenderer &renderer, const Level &level,
                          const std::vector<int32_t> &order) {
    const OcclusionCulling &o = renderer.occlusion;
    const size_t near = std::min(order.size(), o.occludingRooms);
    if (!o.frame.on) return near;
    const bool fifth = level.rooms.count() == 0;
    int64_t vertices = 0;
    for (size_t k = near; k < order.size(); ++k)
        vertices += roomVertexCount(renderer.buffers, fifth, order[k]);
    return vertices >= o.roomsWorthFrom ? near : order.size();
}

void testRooms(LevelRenderer &renderer, const Level &level, const std::vector<int32_t> &order, size_t from) {
    OcclusionCulling &o = renderer.occlusion;
    OcclusionFrame &f = o.frame;
    if (!f.on) return;
    std::vector<int32_t> tested;
    std::vector<std::pair<Vec4, Vec4>> boxes;
    for (size_t k = from; k < order.size(); ++k) {
        const int32_t r = order[k];
        if (r < 0 || r >= f.count) continue;
        const RoomContents &c = f.contents[static_cast<size_t>(r)];
        if (c.untestable) continue;
        if (resting(o.roomRest, r)) continue;
        Vec4 min, max;
        if (!builtRoomBox(renderer.buffers, level, level.rooms.count() == 0, r, min, max)) continue;
        RoomContents all = c; // what the room holds may reach past its walls
        all.add(min, max);
        if (!padForQuery(f.clip, all.min, all.max)) continue;
        tested.push_back(r);
        boxes.emplace_back(all.min, all.max);
    }
    testBoxes(o, tested, boxes, f.roomHidden, f.hiddenRooms, o.roomRest, nullptr);
}

void testRoomContents(OcclusionCulling &o, const std::function<bool()> &meanwhile) {
    OcclusionFrame &f = o.frame;
    if (!f.on) return;
    std::vector<int32_t> tested;
    std::vector<std::pair<Vec4, Vec4>> boxes;
    for (int32_t r = 0; r < f.count; ++r) {
        const RoomContents &c = f.contents[static_cast<size_t>(r)];
        if (!c.any || c.untestable) continue;
        if (f.roomHidden[static_cast<size_t>(r)]) { // hidden with its room
            f.contentsHidden[static_cast<size_t>(r)] = 1, ++f.hiddenContents;
            continue;
        }
        if (resting(o.rest, r)) continue;
        Vec4 min = c.min, max = c.max;
        if (!padForQuery(f.clip, min, max)) continue;
        tested.push_back(r);
        boxes.emplace_back(min, max);
    }
    testBoxes(o, tested, boxes, f.contentsHidden, f.hiddenContents, o.rest, meanwhile);
}

namespace {
bool flagged(const std::vector<uint8_t> &flags, int32_t room) {
    return room >= 0 && static_cast<size_t>(room) < flags.size() && flags[static_cast<size_t>(room)] != 0;
}
} // namespace

bool roomHidden(const OcclusionCulling &o, int32_t room) { return flagged(o.frame.roomHidden, room); }
bool roomContentsHidden(const OcclusionCulling &o, int32_t room) {
    return flagged(o.frame.contentsHidden, room);
}
int32_t hiddenRoomCount(const OcclusionCulling &o) { return o.frame.hiddenRooms; }
int32_t hiddenRoomContentsCount(const OcclusionCulling &o) { return o.frame.hiddenContents; }

void forgetOcclusionHistory(OcclusionCulling &o) {
    o.sparseRest = 0;
    o.rest.clear();
    o.roomRest.clear();
    o.frame = OcclusionFrame{};
}

void releaseOcclusionQueries(OcclusionCulling &o) {
    if (!o.queries.empty() && g_gl.remove)
        g_gl.remove(static_cast<GLsizei>(o.queries.size()), o.queries.data());
    o.queries.clear();
    forgetOcclusionHistory(o);
}
