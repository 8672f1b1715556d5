// Frustum culling of rooms, statics and items.
#include "render/view_culling.h"

#include "engine/gl.h"
#include "level/level.h"
#include "render/level_renderer.h"
#include "render/meshes.h"

#include <algorithm>
#include <cmath>

namespace {
// Items may reach this far past the bounds of their room (a sector and a bit).
constexpr float kItemMargin = 2048;

// While the frame is not culling nothing counts as outside, so a caller that negates this gets "in
// view" without asking for `active` itself.
bool outside(const ViewCulling &culling, Vec4 min, Vec4 max) {
    return culling.active && boxOutsideFrustum(culling.frustum, min, max);
}

// Bounds with a minimum above the maximum on some axis stand for "not known". Equal values pass,
// so a flat box counts as known; a NaN fails. Mesh bounds are held to the same rule in staticBox.
bool roomBoxKnown(Vec4 min, Vec4 max) { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
} // namespace

void beginViewCulling(ViewCulling &culling) {
    // `active` must be settled before `warm` is set: with both flags clear, this frame draws
    // everything and only marks itself as done, and the next call finds `warm` set and culls.
    culling.active = culling.enabled && culling.warm;
    if (!culling.active) culling.warm = true;
    float projection[16], modelView[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    multiplyMatrices(projection, modelView, clip);
    culling.frustum = frustumFromClipMatrix(clip);
    std::copy(clip, clip + 16, culling.clip);
    culling.eye = eyeFromModelView(modelView);
    // The last frame's walk must not carry over. walkRoomPortals starts a new one only on a frame
    // that culls, so the flag is dropped here for every frame.
    culling.walk.active = false;
}

void walkRoomPortals(ViewCulling &culling, const Level &level) {
    // Uses the clip matrix and eye that beginViewCulling stored, so it has to come after that call
    // in the same frame.
    if (culling.active) walkPortals(culling.walk, level, culling.clip, culling.eye);
}

void cullItems(ViewCulling &culling, const Level &level, const LevelBuffers &buffers) {
    culling.items.clear();
    culling.itemReach.clear();
    // An item's first test is its room's: asked once for each room rather than for each item.
    const int32_t rooms = std::max(level.rooms.count(), level.roomsTRC.count());
    // Sized for the larger room table, because `item.room` indexes whichever table itemInView
    // picks. Refilling with -1 drops the answers of the frame before.
    culling.roomItemsInView.assign(static_cast<size_t>(rooms), -1);
    for (int32_t i = 0; i < level.items.count(); ++i) {
        const Item &item = level.items[i];
        if (item.movableIndex == -1 || item.movableIndex == 0) continue; // no movable, or the character
        if (item.room >= 0 && item.room < rooms) {
            // Sharing one answer per room holds only because itemInView reads nothing of the item
            // but its room. A test there that used the item's position would break this.
            int8_t &known = culling.roomItemsInView[static_cast<size_t>(item.room)];
            if (known < 0) known = itemInView(culling, level, item) ? 1 : 0;
            if (!known) continue;
        } else if (!itemInView(culling, level, item)) {
            continue;
        }
        // The reach is worked out only for items whose room passed. On a frame that does not cull
        // it stays -1, which itemReachInView takes as "not known" and lets through.
        const float reach = culling.active ? movableReach(level, buffers, item.movableIndex,
                                                          item.currentAnimation, item.currentFrame)
                                           : -1.0f;
        if (!itemReachInView(culling, item, reach)) continue;
        // Both lists grow together, so entry k of `itemReach` belongs to entry k of `items`.
        culling.items.push_back(i);
        culling.itemReach.push_back(reach);
    }
}

void forgetViewCulling(ViewCulling &culling) {
    culling.active = culling.warm = false;
    forgetPortalWalk(culling.walk);
}

bool builtRoomBox(const LevelBuffers &buffers, const Level &level, bool fifth, int32_t room, Vec4 &min,
                  Vec4 &max) {
    if (fifth) {
        if (!level.roomsTRC.inRange(room)) return false;
        const RoomTRC &r = level.roomsTRC[room];
        // The bounds are written before the checks, so after a false return `min` and `max` may
        // hold values that must not be used.
        min = r.boundsMin, max = r.boundsMax;
        return roomBuilt(buffers, true, room) && roomBoxKnown(min, max);
    }
    if (!level.rooms.inRange(room)) return false;
    const Room &r = level.rooms[room];
    min = r.boundsMin, max = r.boundsMax;
    return roomBuilt(buffers, false, room) && r.geometry.vertices.count() > 0 && roomBoxKnown(min, max);
}

const std::vector<int32_t> &roomsToDraw(LevelRenderer &renderer, const Level &level, bool fifth) {
    ViewCulling &culling = renderer.viewCulling;
    std::vector<int32_t> &order = culling.order[fifth ? 1 : 0];
    std::vector<std::pair<float, int32_t>> &keyed = culling.keyed;
    // `keyed` is scratch space shared by both tables, while `order` is kept per table, so asking
    // for one table leaves the other's answer intact.
    order.clear();
    keyed.clear();
    const int32_t count = fifth ? level.roomsTRC.count() : level.rooms.count();
    for (int32_t i = 0; i < count; ++i) {
        if (!(fifth ? roomTRCInView(renderer, level, i) : roomInView(renderer, level, i))) continue;
        // A room whose box is not known yet counts as nearest.
        Vec4 min, max;
        keyed.emplace_back(culling.active && builtRoomBox(renderer.buffers, level, fifth, i, min, max)
                               ? distanceToBox(culling.eye, min, max)
                               : 0.0f,
                           i);
    }
    // The stable sort keeps table order among equal distances: rooms 0, 1 and 2 at 500, 0 and 500
    // come out as 1, 0, 2.
    if (culling.active)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &k : keyed)
        order.push_back(k.second);
    return order;
}

bool roomInView(const LevelRenderer &renderer, const Level &level, int32_t room) {
    if (!level.rooms.inRange(room)) return true;
    const Room &r = level.rooms[room];
    // A room's batch is built at its first visit: one not built yet is visited whatever.
    if (!roomBuilt(renderer.buffers, false, room) || r.geometry.vertices.count() == 0) return true;
    // A built room must pass both tests: its box touches the frustum and the portal walk reached
    // it. The fifth generation's rooms are tested against the frustum alone.
    return !outside(renderer.viewCulling, r.boundsMin, r.boundsMax) &&
           roomReached(renderer.viewCulling.walk, room);
}

bool roomTRCInView(const LevelRenderer &renderer, const Level &level, int32_t room) {
    if (!level.roomsTRC.inRange(room)) return true;
    const RoomTRC &r = level.roomsTRC[room];
    if (!roomBuilt(renderer.buffers, true, room) || !roomBoxKnown(r.boundsMin, r.boundsMax)) return true;
    return !outside(renderer.viewCulling, r.boundsMin, r.boundsMax);
}

bool staticBox(const LevelBuffers &buffers, const Level &level, const RoomStatic &placed, Vec4 &min,
               Vec4 &max) {
    // The index is unsigned; checking it before the cast keeps large values from turning into
    // negative ones.
    if (placed.meshIndex > static_cast<uint32_t>(INT32_MAX)) return false;
    const int32_t index = static_cast<int32_t>(placed.meshIndex);
    if (!level.meshes.inRange(index)) return false;
    const Mesh &mesh = level.meshes[index];
    if (!meshBuilt(buffers, index) || !roomBoxKnown(mesh.boundsMin, mesh.boundsMax)) return false;
    // Any turn about the vertical axis stays within the circle through the furthest corner.
    const float reach = std::hypot(std::max(std::fabs(mesh.boundsMin.x), std::fabs(mesh.boundsMax.x)),
                                   std::max(std::fabs(mesh.boundsMin.z), std::fabs(mesh.boundsMax.z)));
    const float x = static_cast<float>(placed.x), y = static_cast<float>(placed.y),
                z = static_cast<float>(placed.z);
    // With mesh bounds of -300 to 100 in x and -400 to 200 in z, the reach is hypot(300, 400) =
    // 500, so the box runs 500 each way from the static in x and z. A turn about y leaves heights
    // alone, so y keeps the mesh's own extent.
    min = make(x - reach, y + mesh.boundsMin.y, z - reach);
    max = make(x + reach, y + mesh.boundsMax.y, z + reach);
    return true;
}

bool staticInView(const LevelRenderer &renderer, const Level &level, const RoomStatic &placed) {
    Vec4 min, max;
    const ViewCulling &culling = renderer.viewCulling;
    // staticBox fills `min` and `max` only when it returns true, so a static without a known box
    // has to leave here.
    if (!culling.active || !staticBox(renderer.buffers, level, placed, min, max)) return true;
    return !outside(culling, min, max) && boxMeetsReachedRoom(culling.walk, min, max);
}

bool itemInView(const ViewCulling &culling, const Level &level, const Item &item) {
    if (!culling.active) return true;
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
    // Only the frustum is asked, not the walk: an item standing in a room the walk missed may
    // still stick out into one it reached. itemReachInView settles that with the item's own box.
    return !outside(culling, subtract(min, margin), add(max, margin));
}

bool itemReachInView(const ViewCulling &culling, const Item &item, float reach) {
    // Written as a negated comparison so that a NaN reach, like a negative one, means "not known"
    // and the item is drawn.
    if (!culling.active || !(reach >= 0)) return true;
    // A cube around the position: reach 500 at x = 2000 spans 1500 to 2500.
    const Vec4 r = make(reach, reach, reach), min = subtract(item.position, r), max = add(item.position, r);
    return !outside(culling, min, max) && boxMeetsReachedRoom(culling.walk, min, max);
}

bool roomSpritesInView(const ViewCulling &culling, const Level &level, int32_t room) {
    if (!culling.active || !level.rooms.inRange(room)) return true;
    const Room &r = level.rooms[room];
    // Answering true costs nothing here: without vertices, drawSprites finds no sprite with a
    // valid vertex and skips them all.
    if (r.geometry.vertices.count() == 0) return true;
    const Vec4 margin = make(kItemMargin, kItemMargin, kItemMargin), min = subtract(r.boundsMin, margin),
               max = add(r.boundsMax, margin);
    // The widened box is compared with the reached rooms instead of asking whether this room was
    // reached, since its sprites may show in a neighbour that was.
    return !outside(culling, min, max) && boxMeetsReachedRoom(culling.walk, min, max);
}

// Repeats the per-room tests on the state left by the last beginViewCulling, so rooms not built
// yet are counted as in view.
int32_t roomsInViewCount(const LevelRenderer &renderer, const Level &level) {
    int32_t n = 0;
    for (int32_t i = 0; i < level.rooms.count(); ++i)
        n += roomInView(renderer, level, i) ? 1 : 0;
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
        n += roomTRCInView(renderer, level, i) ? 1 : 0;
    return n;
}
