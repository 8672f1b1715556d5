// Frustum culling of rooms, statics and items.
#include "render/view_culling.h"

#include "engine/frustum.h"
#include "engine/gl.h"
#include "level/level.h"

#include <algorithm>
#include <cmath>

bool viewCullingEnabled = true;

namespace {
Frustum g_frustum;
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
}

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

bool staticInView(const Level &level, const RoomStatic &placed) {
    if (!g_active || placed.meshIndex > static_cast<uint32_t>(INT32_MAX)) return true;
    const int32_t index = static_cast<int32_t>(placed.meshIndex);
    if (!level.meshes.inRange(index)) return true;
    const Mesh &mesh = level.meshes[index];
    if (mesh.opaqueBufferName == 0 || !roomBoxKnown(mesh.boundsMin, mesh.boundsMax)) return true;
    // Any turn about the vertical axis stays within the circle through the furthest corner.
    const float reach = std::hypot(std::max(std::fabs(mesh.boundsMin.x), std::fabs(mesh.boundsMax.x)),
                                   std::max(std::fabs(mesh.boundsMin.z), std::fabs(mesh.boundsMax.z)));
    const float x = static_cast<float>(placed.x), y = static_cast<float>(placed.y), z = static_cast<float>(placed.z);
    return !outside(make(x - reach, y + mesh.boundsMin.y, z - reach), make(x + reach, y + mesh.boundsMax.y, z + reach));
}

bool itemInView(const Level &level, const Item &item) {
    if (!g_active) return true;
    Vec4 min, max;
    if (level.rooms.count() > 0) {
        if (!level.rooms.inRange(item.room) || level.rooms[item.room].geometry.vertices.count() == 0) return true;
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
    for (int32_t i = 0; i < level.rooms.count(); ++i) n += roomInView(level, i) ? 1 : 0;
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i) n += roomTRCInView(level, i) ? 1 : 0;
    return n;
}
