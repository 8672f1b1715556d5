// Frustum culling of rooms, statics and items.
#include "render/view_culling.h"

#include "engine/frustum.h"
#include "engine/gl.h"
#include "level/level.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

bool viewCullingEnabled = true;

namespace {
Frustum g_frustum;
Vec4 g_eye;
bool g_active = false;
uint32_t g_warmSerial = UINT32_MAX; // the load whose batches a full frame has built

// Items may reach this far past the bounds of their room (a sector and a bit).
constexpr float kItemMargin = 2048;

bool outside(Vec4 min, Vec4 max) { return g_active && boxOutsideFrustum(g_frustum, min, max); }

bool roomBoxKnown(Vec4 min, Vec4 max) { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
} // namespace

void beginViewCulling(Level &level) {
    g_active = viewCullingEnabled && level.loadSerial == g_warmSerial;
    if (!g_active) g_warmSerial = level.loadSerial;
    float projection[16], modelView[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    multiplyMatrices(projection, modelView, clip);
    g_frustum = frustumFromClipMatrix(clip);
    g_eye = eyeFromModelView(modelView);
}

bool builtRoomBox(const Level &level, bool fifth, int32_t room, Vec4 &min, Vec4 &max) {
    if (fifth) {
        if (!level.roomsTRC.inRange(room)) return false;
        const RoomTRC &r = level.roomsTRC[room];
        min = r.boundsMin, max = r.boundsMax;
        return r.bufferName != 0 && roomBoxKnown(min, max);
    }
    if (!level.rooms.inRange(room)) return false;
    const Room &r = level.rooms[room];
    min = r.boundsMin, max = r.boundsMax;
    return r.geometry.bufferName != 0 && r.geometry.vertices.count() > 0 && roomBoxKnown(min, max);
}

const std::vector<int32_t> &roomsToDraw(const Level &level, bool fifth) {
    static std::vector<int32_t> orders[2];
    static std::vector<std::pair<float, int32_t>> keyed;
    std::vector<int32_t> &order = orders[fifth ? 1 : 0];
    order.clear();
    keyed.clear();
    const int32_t count = fifth ? level.roomsTRC.count() : level.rooms.count();
    for (int32_t i = 0; i < count; ++i) {
        if (!(fifth ? roomTRCInView(level, i) : roomInView(level, i))) continue;
        // A room whose box is not known yet counts as nearest.
        Vec4 min, max;
        keyed.emplace_back(
            g_active && builtRoomBox(level, fifth, i, min, max) ? distanceToBox(g_eye, min, max) : 0.0f, i);
    }
    if (g_active)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &k : keyed)
        order.push_back(k.second);
    return order;
}

bool viewCullingActive() { return g_active; }

bool roomInView(const Level &level, int32_t room) {
    if (!level.rooms.inRange(room)) return true;
    const Room &r = level.rooms[room];
    // A room's batch is built at its first visit: one not built yet is visited whatever.
    if (r.geometry.bufferName == 0 || r.geometry.vertices.count() == 0) return true;
    return !outside(r.boundsMin, r.boundsMax);
}

bool roomTRCInView(const Level &level, int32_t room) {
    if (!level.roomsTRC.inRange(room)) return true;
    const RoomTRC &r = level.roomsTRC[room];
    if (r.bufferName == 0 || !roomBoxKnown(r.boundsMin, r.boundsMax)) return true;
    return !outside(r.boundsMin, r.boundsMax);
}

bool staticBox(const Level &level, const RoomStatic &placed, Vec4 &min, Vec4 &max) {
    if (placed.meshIndex > static_cast<uint32_t>(INT32_MAX)) return false;
    const int32_t index = static_cast<int32_t>(placed.meshIndex);
    if (!level.meshes.inRange(index)) return false;
    const Mesh &mesh = level.meshes[index];
    if (mesh.opaqueBufferName == 0 || !roomBoxKnown(mesh.boundsMin, mesh.boundsMax)) return false;
    // Any turn about the vertical axis stays within the circle through the furthest corner.
    const float reach = std::hypot(std::max(std::fabs(mesh.boundsMin.x), std::fabs(mesh.boundsMax.x)),
                                   std::max(std::fabs(mesh.boundsMin.z), std::fabs(mesh.boundsMax.z)));
    const float x = static_cast<float>(placed.x), y = static_cast<float>(placed.y),
                z = static_cast<float>(placed.z);
    min = make(x - reach, y + mesh.boundsMin.y, z - reach);
    max = make(x + reach, y + mesh.boundsMax.y, z + reach);
    return true;
}

bool staticInView(const Level &level, const RoomStatic &placed) {
    Vec4 min, max;
    if (!g_active || !staticBox(level, placed, min, max)) return true;
    return !outside(min, max);
}

bool itemInView(const Level &level, const Item &item) {
    if (!g_active) return true;
    Vec4 min, max;
    if (level.rooms.count() > 0) {
        if (!level.rooms.inRange(item.room) || level.rooms[item.room].geometry.vertices.count() == 0)
            return true;
        min = level.rooms[item.room].boundsMin, max = level.rooms[item.room].boundsMax;
    } else {
        if (!level.roomsTRC.inRange(item.room)) return true;
        min = level.roomsTRC[item.room].boundsMin, max = level.roomsTRC[item.room].boundsMax;
        if (!roomBoxKnown(min, max)) return true;
    }
    const Vec4 margin = make(kItemMargin, kItemMargin, kItemMargin);
    return !outside(subtract(min, margin), add(max, margin));
}

bool itemReachInView(const Item &item, float reach) {
    if (!g_active || !(reach >= 0)) return true;
    const Vec4 r = make(reach, reach, reach);
    return !outside(subtract(item.position, r), add(item.position, r));
}

bool roomSpritesInView(const Level &level, int32_t room) {
    if (!g_active || !level.rooms.inRange(room)) return true;
    const Room &r = level.rooms[room];
    if (r.geometry.vertices.count() == 0) return true;
    const Vec4 margin = make(kItemMargin, kItemMargin, kItemMargin);
    return !outside(subtract(r.boundsMin, margin), add(r.boundsMax, margin));
}

int32_t roomsInViewCount(const Level &level) {
    int32_t n = 0;
    for (int32_t i = 0; i < level.rooms.count(); ++i)
        n += roomInView(level, i) ? 1 : 0;
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
        n += roomTRCInView(level, i) ? 1 : 0;
    return n;
}
