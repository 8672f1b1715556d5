// Edit mode: picking with the right mouse button, dragging the picked object over the level,
// and placing a new item or static chosen from a side-list row.
#include "sim/edit_mode.h"

#include <cmath>
#include <cstdio>

#include "base/camera.h"
#include "level/level_guard.h"
#include "level/level_writer.h"
#include "sim/edit_ray.h"

namespace {
constexpr float kListRowUnits = 300; // scroll units of one side-list row
constexpr float kNoPick = 1e10f;     // squared distance: farther than anything in a level
constexpr float kNoHit = 1e7f;       // distance
// New objects stop here: enough for any hand-made edit, small enough that the tables grown by
// it stay a few megabytes, and every index still fits the 16-bit fields that refer to them.
constexpr int32_t kMaxEditTable = 32767;
const char kItemTableFull[] = "The level holds as many items as can be placed";
const char kStaticTableFull[] = "This room holds as many statics as can be placed";

bool validRoom(const Level &level, int32_t room) {
    return level.rooms.inRange(room) || level.roomsTRC.inRange(room);
}

// Truncation toward zero that stays defined for values an int cannot hold.
int32_t truncate(float v) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    return static_cast<int32_t>(v);
}

// The hit of a ray with an object's box, taken in the object's turned frame. Never picks an
// object whose box holds the camera, nor one behind it.
bool hitObject(const EditObject &ob, Vec4 origin, Vec4 direction, Vec4 &world, Vec4 &normal,
               float &distanceSquared) {
    // A movable never drawn yet has no box: a point is nothing to pick.
    if (ob.boxMin.x == ob.boxMax.x && ob.boxMin.y == ob.boxMax.y && ob.boxMin.z == ob.boxMax.z) return false;
    const Vec4 P = ob.position;
    const Vec4 boxMin = add(P, ob.boxMin), boxMax = add(P, ob.boxMax);
    if (origin.x >= boxMin.x && origin.x <= boxMax.x && origin.y >= boxMin.y && origin.y <= boxMax.y &&
        origin.z >= boxMin.z && origin.z <= boxMax.z)
        return false;
    const Vec4 o = add(rotateAboutY(subtract(origin, P), ob.angle), P);
    const Vec4 d = rotateAboutY(direction, ob.angle);
    Vec4 h, n;
    if (!rayBoxHit(o, d, boxMin, boxMax, h, n)) return false;
    // A turned box can still hold the origin after the axis-aligned test above said no: its hit
    // then lies behind the origin.
    if (dot(subtract(h, o), d) < 0) return false;
    // Measured in the object's frame from the turned origin: the true distance for every angle.
    distanceSquared = lengthSquared(subtract(h, o));
    world = add(rotateAboutY(subtract(h, P), -ob.angle), P);
    world.w = 0;
    // Back into the world with the point: a turned object's side faces where it is drawn.
    normal = rotateAboutY(n, -ob.angle);
    return true;
}

Vec4 boxCorner(Vec4 v) { return make(v.x, v.y, v.z, 0); }

void selectObject(EditState &e, const EditObject &ob) {
    e.selectedPlacement = make(ob.position.x, ob.position.y, ob.position.z, -ob.angle);
    e.selectionBoxMax = add(boxCorner(ob.position), ob.boxMax);
    e.selectionBoxMin = add(boxCorner(ob.position), ob.boxMin);
}

int32_t lastLinkOfMesh(const Level &level, uint32_t mesh) {
    int32_t found = -1;
    for (int32_t i = 0; i < level.meshLinks.count(); ++i)
        if (level.meshLinks[i].meshIndex == mesh) found = i;
    return found;
}

// An edit of a record about to change: its file fields before, as the history last left them
// (the walking character's room is its own business, not an edit).
Edit itemEdit(const Level &level, EditKind kind, int32_t index) {
    Edit edit;
    edit.kind = kind, edit.index = index, edit.gesture = level.history.gesture;
    auto known = level.history.items.find(index);
    edit.itemBefore = known != level.history.items.end() ? known->second : itemFields(level.items[index]);
    return edit;
}

Edit staticEdit(const Level &level, EditKind kind, int32_t room, int32_t index) {
    Edit edit;
    edit.kind = kind, edit.room = room, edit.index = index, edit.gesture = level.history.gesture;
    edit.staticBefore = staticFields(level.rooms[room].statics[index]);
    return edit;
}

// Moves the selected item or static so that its box sits at the drag hit. An item goes into
// `hitRoom` (the room the hit lies in) and stops where it was put: the walking character would
// otherwise step back to its old target and be held inside its old room.
void moveSelection(Level &level, EditState &e, int32_t hitRoom) {
    if (level.items.inRange(e.selectedItem)) {
        Item &item = level.items[e.selectedItem];
        Vec4 boxMin, boxMax;
        if (itemBox(level, item, boxMin, boxMax)) {
            Edit edit = itemEdit(level, EditKind::Move, e.selectedItem);
            const Vec4 p = placeBoxOnHit(boxMin, boxMax, e.dragPoint, e.dragNormal);
            item.x = truncate(p.x), item.y = truncate(p.y), item.z = truncate(p.z);
            item.position = item.targetPosition = p;
            item.velocity = Vec4{};
            if (validRoom(level, hitRoom)) item.room = static_cast<int16_t>(hitRoom);
            e.selectedPlacement = make(p.x, p.y, p.z, -item.angleDegrees);
            e.selectionBoxMax = add(p, boxMax);
            e.selectionBoxMin = add(p, boxMin);
            edit.itemAfter = itemFields(item);
            recordEdit(level.history, edit);
        }
    }
    EditObject ob;
    if (e.selectedStatic >= 0 && staticEditObject(level, e.selectedStaticRoom, e.selectedStatic, ob)) {
        RoomStatic &s = level.rooms[e.selectedStaticRoom].statics[e.selectedStatic];
        Edit edit = staticEdit(level, EditKind::Move, e.selectedStaticRoom, e.selectedStatic);
        const Vec4 p = placeBoxOnHit(ob.boxMin, ob.boxMax, e.dragPoint, e.dragNormal);
        s.x = truncate(p.x), s.y = truncate(p.y), s.z = truncate(p.z);
        edit.staticAfter = staticFields(s);
        recordEdit(level.history, edit);
        e.selectedPlacement = make(p.x, p.y, p.z, -ob.angle);
        e.selectionBoxMax = add(p, ob.boxMax);
        e.selectionBoxMin = add(p, ob.boxMin);
    }
}
} // namespace

int32_t listEntryAt(float my, float scrollPosition) {
    const float row = std::trunc(my * 7.0f);
    const float entry = std::trunc((scrollPosition + kListRowUnits / 2) / kListRowUnits + row - 3);
    // NaN or a scroll position beyond any table: an entry that no table has.
    if (!(entry > -1e9f && entry < 1e9f)) return -1;
    return static_cast<int32_t>(entry);
}

bool itemBox(const Level &level, const Item &item, Vec4 &boxMin, Vec4 &boxMax) {
    if (!level.movables.inRange(item.movableIndex)) return false;
    int32_t m = item.movableIndex;
    if (m == 0 && level.generation >= 3) {
        const uint32_t skin = level.generation >= 4 ? 8 : 315;
        for (int32_t i = 0; i < level.movables.count(); ++i)
            if (level.movables[i].objectId == skin) m = i;
    }
    boxMin = boxCorner(level.movables[m].boundsMin);
    boxMax = boxCorner(level.movables[m].boundsMax);
    return true;
}

bool itemEditObject(const Level &level, int32_t item, EditObject &out) {
    if (!level.items.inRange(item)) return false;
    const Item &it = level.items[item];
    // An item outside every room is not part of the level that is shown for editing.
    if (!validRoom(level, it.room)) return false;
    if (!itemBox(level, it, out.boxMin, out.boxMax)) return false;
    out.position = make(it.position.x, it.position.y, it.position.z, 0);
    out.angle = it.angleDegrees;
    return true;
}

bool staticEditObject(const Level &level, int32_t room, int32_t index, EditObject &out) {
    if (!level.rooms.inRange(room)) return false;
    const Room &r = level.rooms[room];
    if (!r.statics.inRange(index)) return false;
    const RoomStatic &s = r.statics[index];
    // A static whose mesh link was missing has no mesh (and is not drawn).
    if (s.meshIndex >= static_cast<uint32_t>(level.meshes.count())) return false;
    const Mesh &mesh = level.meshes[static_cast<int32_t>(s.meshIndex)];
    out.position = make(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z), 0);
    out.angle = s.rotation / 16383.0f * 90; // 16383, as the statics are drawn
    out.boxMin = boxCorner(mesh.boundsMin);
    out.boxMax = boxCorner(mesh.boundsMax);
    return true;
}

void pickAlongRay(Level &level, EditState &e, Vec4 origin, Vec4 direction, float mx, float my) {
    beginGesture(level.history);
    level.history.refusal = nullptr;
    e.selectedItem = -1;
    e.selectedStatic = -1;
    e.selectionBoxMax = e.selectionBoxMin = e.pickPoint = Vec4{};
    e.pickRayOrigin = origin;
    e.pickRayDirection = direction;
    e.pendingMovable = e.pendingMesh = 0;

    if (mx < 0.2f || mx > 0.8f) {
        e.pickActive = 1;
        if (mx < 0.2f) {
            const int32_t entry = listEntryAt(my, e.scrollPosition1);
            if (level.meshLinks.inRange(entry)) {
                e.listIndex = level.meshLinks[entry].meshIndex;
                e.pendingMesh = 1;
            }
        } else {
            e.listIndex = listEntryAt(my, e.scrollPosition2);
            e.pendingMovable = 1;
        }
        return;
    }

    float best = kNoPick;
    auto consider = [&](const EditObject &ob) {
        Vec4 world, normal;
        float d2 = 0;
        if (!hitObject(ob, origin, direction, world, normal, d2) || !(d2 < best)) return false;
        best = d2;
        selectObject(e, ob);
        e.pickPoint = world;
        e.pickActive = 1;
        return true;
    };
    EditObject ob;
    for (int32_t i = 0; i < level.items.count(); ++i) {
        if (!itemEditObject(level, i, ob) || !consider(ob)) continue;
        e.selectedItem = i;
        e.selectedStatic = -1;
        e.scrollTarget2 = static_cast<float>(level.items[i].movableIndex) * kListRowUnits;
    }
    for (int32_t r = 0; r < level.rooms.count(); ++r)
        for (int32_t s = 0; s < level.rooms[r].statics.count(); ++s) {
            if (!staticEditObject(level, r, s, ob) || !consider(ob)) continue;
            e.selectedStatic = s;
            e.selectedStaticRoom = r;
            e.selectedItem = -1;
            const int32_t link = lastLinkOfMesh(level, level.rooms[r].statics[s].meshIndex);
            if (link >= 0) e.scrollTarget1 = static_cast<float>(link) * kListRowUnits;
        }
}

bool castEditRay(Level &level, Vec4 origin, Vec4 direction, Vec4 &hit, Vec4 &normal, int32_t &item,
                 int32_t &staticIndex, int32_t &room, int32_t *hitRoom) {
    const int32_t itemIn = item, staticIn = staticIndex, roomIn = room;
    float best = kNoHit;
    bool found = false;
    int32_t nearestRoom = -1;

    for (int32_t r = 0; r < level.rooms.count(); ++r) {
        const Room &rm = level.rooms[r];
        const DynArray<RoomVertex> &vs = rm.geometry.vertices;
        const Vec4 base = make(static_cast<float>(rm.x), 0, static_cast<float>(rm.z));
        auto corner = [&](uint16_t v) {
            const RoomVertex &rv = vs[v];
            return add(base, make(rv.x, rv.y, rv.z));
        };
        auto tryTriangle = [&](Vec4 a, Vec4 b, Vec4 c) {
            Vec4 h;
            if (!rayTriangleHit(origin, direction, a, b, c, h)) return;
            const float d = length(subtract(h, origin));
            if (!(d < best)) return;
            hit = h, best = d, found = true;
            normal = negate(normalise(cross(normalise(subtract(a, b)), normalise(subtract(a, c)))));
            if (roomIn == -1 && room == -1) room = r;
            nearestRoom = r;
        };
        for (const Face &f : rm.geometry.faces) {
            const int n = f.vertexCount >= 4 ? 4 : f.vertexCount;
            if (n < 3) continue;
            bool inside = true;
            for (int k = 0; k < n; ++k)
                inside = inside && vs.inRange(f.vertices[k]);
            if (!inside) continue; // a face naming vertices the room lacks
            const Vec4 f0 = corner(f.vertices[0]), f1 = corner(f.vertices[1]), f2 = corner(f.vertices[2]);
            tryTriangle(f0, f1, f2);
            if (n == 4) tryTriangle(f2, corner(f.vertices[3]), f0);
        }
    }

    EditObject ob;
    int32_t itemWon = -1;
    for (int32_t i = 0; i < level.items.count(); ++i) {
        if (i == itemIn || !itemEditObject(level, i, ob)) continue;
        Vec4 world, n;
        float d2 = 0;
        if (!hitObject(ob, origin, direction, world, n, d2)) continue;
        const float d = length(subtract(world, origin));
        if (!(d < best)) continue;
        hit = world, best = d, normal = n, found = true;
        itemWon = i;
        nearestRoom = level.items[i].room;
    }
    if (itemWon >= 0) item = itemWon;

    int32_t staticWon = -1, staticRoom = -1;
    for (int32_t r = 0; r < level.rooms.count(); ++r)
        for (int32_t s = 0; s < level.rooms[r].statics.count(); ++s) {
            if ((r == roomIn && s == staticIn) || !staticEditObject(level, r, s, ob)) continue;
            Vec4 world, n;
            float d2 = 0;
            if (!hitObject(ob, origin, direction, world, n, d2)) continue;
            const float d = length(subtract(world, origin));
            if (!(d < best)) continue;
            hit = world, best = d, normal = n, found = true;
            staticWon = s, staticRoom = r;
            nearestRoom = r;
        }
    if (staticWon >= 0) {
        staticIndex = staticWon;
        item = -1;
        room = staticRoom;
    }
    if (hitRoom) *hitRoom = found ? nearestRoom : -1;
    return found;
}

int32_t placeNewItem(Level &level, int32_t movable, Vec4 position, int32_t room) {
    if (!level.movables.inRange(movable)) return -1;
    if (level.items.count() >= kMaxEditTable) {
        level.history.refusal = kItemTableFull;
        return -1;
    }
    if (const char *refusal = itemPlacementRefusal(level)) {
        level.history.refusal = refusal;
        return -1;
    }
    Movable &m = level.movables[movable];
    ItemFields f;
    f.typeId = static_cast<int16_t>(m.objectId & 0xFFFF);
    f.room = static_cast<int16_t>(validRoom(level, room) ? room : -1);
    f.x = truncate(position.x), f.y = truncate(position.y), f.z = truncate(position.z);
    f.intensity1 = -1; // the mesh's own light, as in a level file without a set intensity
    level.items.append(placedItem(level, movable, f));
    const int32_t index = level.items.count() - 1;
    m.itemIndex = static_cast<uint32_t>(index); // the last item of its type, as after a load
    Edit edit;
    edit.kind = EditKind::Place, edit.index = index, edit.link = movable,
    edit.gesture = level.history.gesture;
    edit.itemAfter = f;
    recordEdit(level.history, edit);
    return index;
}

int32_t placeNewStatic(Level &level, int32_t mesh, Vec4 position, int32_t room) {
    // Fifth-generation rooms live in roomsTRC, whose statics are never edited: no placement.
    if (const char *refusal = staticPlacementRefusal(level, room)) {
        level.history.refusal = refusal;
        return -1;
    }
    if (!level.meshes.inRange(mesh) || !level.rooms.inRange(room)) return -1;
    DynArray<RoomStatic> &statics = level.rooms[room].statics;
    if (statics.count() >= kMaxEditTable) {
        level.history.refusal = kStaticTableFull;
        return -1;
    }
    StaticFields f;
    f.x = truncate(position.x), f.y = truncate(position.y), f.z = truncate(position.z);
    const int32_t link = lastLinkOfMesh(level, static_cast<uint32_t>(mesh));
    if (link >= 0) f.meshId = static_cast<uint16_t>(level.meshLinks[link].id);
    statics.append(placedStatic(mesh, f));
    Edit edit;
    edit.kind = EditKind::Place, edit.room = room, edit.index = statics.count() - 1, edit.link = mesh;
    edit.gesture = level.history.gesture;
    edit.staticAfter = f;
    recordEdit(level.history, edit);
    return statics.count() - 1;
}

void dragAlongRay(Level &level, EditState &e, Vec4 origin, Vec4 direction) {
    if (e.dragDoneThisFrame) return;
    e.dragHit = 0;
    int32_t nearestRoom = -1;
    if (e.pickActive) {
        int32_t item = e.selectedItem, st = e.selectedStatic, room = e.selectedStaticRoom;
        Vec4 hit, normal;
        if (castEditRay(level, origin, direction, hit, normal, item, st, room, &nearestRoom)) {
            e.dragPoint = e.pickPoint = hit;
            e.dragNormal = normal;
            e.dragRoom = room;
            e.dragHit = 1;
        }
    }
    if (e.pendingMovable && e.dragHit) {
        e.pendingMovable = 0;
        if (level.movables.inRange(e.listIndex)) {
            const Movable &m = level.movables[e.listIndex];
            const Vec4 p = placeBoxOnHit(m.boundsMin, m.boundsMax, e.dragPoint, e.dragNormal);
            const int32_t index = placeNewItem(level, e.listIndex, p, nearestRoom);
            if (index >= 0) e.selectedItem = index;
        }
    }
    if (e.pendingMesh && e.dragHit) {
        e.pendingMesh = 0;
        if (level.meshes.inRange(e.listIndex)) {
            const Mesh &mesh = level.meshes[e.listIndex];
            const Vec4 p = placeBoxOnHit(mesh.boundsMin, mesh.boundsMax, e.dragPoint, e.dragNormal);
            const int32_t index = placeNewStatic(level, e.listIndex, p, e.dragRoom);
            if (index >= 0) {
                e.selectedItem = -1;
                e.selectedStatic = index;
                e.selectedStaticRoom = e.dragRoom;
            }
        }
    }
    if (e.dragHit) moveSelection(level, e, nearestRoom);
    e.dragDoneThisFrame = 1;
}

namespace {
// The ray through the pointer: the picture is square-pixelled in x and stretched over
// `pictureHeight` of the area in y.
Vec4 pointerRay(const Camera &camera, float mx, float my, float pictureHeight) {
    const float h = pictureHeight > 0.05f && pictureHeight <= 1.0f ? pictureHeight : 0.8f;
    return screenRay(camera, mx - 0.5f, (my - 0.5f) / h);
}
} // namespace

void pickObject(Level &level, EditState &edit, const Camera &camera, float mx, float my,
                float pictureHeight) {
    LevelReadGuard tables(level);
    if (!tables) return;
    pickAlongRay(level, edit, camera.position, pointerRay(camera, mx, my, pictureHeight), mx, my);
}

void dragObject(Level &level, EditState &edit, const Camera &camera, float mx, float my,
                float pictureHeight) {
    LevelReadGuard tables(level);
    if (!tables) return;
    dragAlongRay(level, edit, camera.position, pointerRay(camera, mx, my, pictureHeight));
}

bool dropSelection(EditState &e) {
    const bool had = e.selectedItem >= 0 || e.selectedStatic >= 0 || e.pendingMovable || e.pendingMesh;
    e.selectedItem = e.selectedStatic = -1;
    e.pendingMovable = e.pendingMesh = 0;
    e.pickActive = 0;
    e.selectionBoxMax = e.selectionBoxMin = e.selectedPlacement = e.pickPoint = Vec4{};
    return had;
}

void describeSelection(const Level &level, const EditState &e, const char *typeName, char *out, size_t size) {
    if (size == 0) return;
    if (level.items.inRange(e.selectedItem)) {
        const Item &it = level.items[e.selectedItem];
        if (typeName)
            std::snprintf(out, size, "Item %d %s room %d at %d %d %d", e.selectedItem, typeName, it.room,
                          it.x, it.y, it.z);
        else
            std::snprintf(out, size, "Item %d type %d room %d at %d %d %d", e.selectedItem, it.typeId,
                          it.room, it.x, it.y, it.z);
    } else if (e.selectedStatic >= 0 && level.rooms.inRange(e.selectedStaticRoom) &&
               level.rooms[e.selectedStaticRoom].statics.inRange(e.selectedStatic)) {
        const RoomStatic &s = level.rooms[e.selectedStaticRoom].statics[e.selectedStatic];
        std::snprintf(out, size, "Static %d room %d mesh %u at %d %d %d", e.selectedStatic,
                      e.selectedStaticRoom, s.meshIndex, s.x, s.y, s.z);
    } else if (e.pendingMovable) {
        if (level.movables.inRange(e.listIndex))
            std::snprintf(out, size, "Object %d: drag it onto the level", e.listIndex);
        else
            std::snprintf(out, size, "No object in that row");
    } else if (e.pendingMesh) {
        if (level.rooms.count() == 0)
            std::snprintf(out, size, "No static meshes can be placed here");
        else
            std::snprintf(out, size, "Mesh %d: drag it onto the level", e.listIndex);
    } else if (level.history.refusal) {
        std::snprintf(out, size, "%s", level.history.refusal);
    } else {
        std::snprintf(out, size, "Nothing selected");
    }
}

void turnSelection(Level &level, EditState &e) {
    if (level.items.inRange(e.selectedItem)) {
        Item &item = level.items[e.selectedItem];
        Edit edit = itemEdit(level, EditKind::Turn, e.selectedItem);
        item.angleDegrees += 90;
        item.angle = static_cast<int16_t>(item.angle + 0x4000);
        edit.itemAfter = itemFields(item);
        // The walking character's room is not part of the turn.
        edit.itemAfter.room = edit.itemBefore.room;
        recordEdit(level.history, edit);
        e.selectedPlacement = make(item.position.x, item.position.y, item.position.z, -item.angleDegrees);
        Vec4 boxMin, boxMax;
        if (itemBox(level, item, boxMin, boxMax)) {
            e.selectionBoxMax = add(e.selectedPlacement, boxMax);
            e.selectionBoxMin = add(e.selectedPlacement, boxMin);
        }
    }
    if (e.selectedStatic >= 0 && level.rooms.inRange(e.selectedStaticRoom) &&
        level.rooms[e.selectedStaticRoom].statics.inRange(e.selectedStatic)) {
        RoomStatic &s = level.rooms[e.selectedStaticRoom].statics[e.selectedStatic];
        Edit edit = staticEdit(level, EditKind::Turn, e.selectedStaticRoom, e.selectedStatic);
        s.rotation = static_cast<uint16_t>(s.rotation + 0x4000);
        edit.staticAfter = staticFields(s);
        recordEdit(level.history, edit);
        // 16383, not 16384: the angle the statics are drawn with.
        e.selectedPlacement = make(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z),
                                   -(s.rotation / 16383.0f * 90));
        if (s.meshIndex < static_cast<uint32_t>(level.meshes.count())) {
            const Mesh &mesh = level.meshes[static_cast<int32_t>(s.meshIndex)];
            e.selectionBoxMax = add(e.selectedPlacement, mesh.boundsMax);
            e.selectionBoxMin = add(e.selectedPlacement, mesh.boundsMin);
        }
    }
    // The box corners carry no angle: only the placement's w does.
    e.selectionBoxMax.w = e.selectionBoxMin.w = 0;
}

void stepSideLists(const Level &level, EditState &e) {
    // Eased toward the target the input asked for, then the target is kept inside the list.
    e.scrollPosition2 += (e.scrollTarget2 - e.scrollPosition2) * 0.1f;
    e.scrollPosition1 += (e.scrollTarget1 - e.scrollPosition1) * 0.1f;
    e.scrollTarget2 = clampScrollTarget(e.scrollTarget2, level.movables.count());
    e.scrollTarget1 = clampScrollTarget(e.scrollTarget1, level.meshLinks.count());
}

void stepEditSession(Level &level, EditState &e, bool ctrlPressed, bool altPressed) {
    e.dragDoneThisFrame = 0;
    // A selection that is gone (a load forgets it, and the box of the last level's object would
    // stay) leaves nothing drawn around where it was.
    const bool itemSelected = level.items.inRange(e.selectedItem);
    const bool staticSelected = e.selectedStatic >= 0 && level.rooms.inRange(e.selectedStaticRoom) &&
                                level.rooms[e.selectedStaticRoom].statics.inRange(e.selectedStatic);
    if (!itemSelected && !staticSelected && !e.pickActive)
        e.selectionBoxMin = e.selectionBoxMax = e.selectedPlacement = e.pickPoint = Vec4{};
    if (ctrlPressed) e.gizmoMode = (e.gizmoMode + 1) % 3;
    if (altPressed) turnSelection(level, e);
}

float clampScrollTarget(float target, int32_t count) {
    if (!(target >= 0)) target = 0; // NaN too
    if (count <= 0) return 0;
    const float end = kListRowUnits * static_cast<float>(count);
    if (target >= end) target = kListRowUnits * static_cast<float>(count - 1);
    return target;
}
