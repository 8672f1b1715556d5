// Edit-mode selection drawing: edit keys, selection turning, gizmo planes and selection box.
#include "render/edit_drawing.h"

#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/gl.h"
#include "level/level.h"
#include "render/render_level.h"
#include "sim/edit_mode.h"

namespace {
constexpr float kGizmoHalf = 102400; // 100 sectors each way
constexpr int kGizmoLines = 100;
constexpr float kSector = 1024;
// Codes of the keyboard table (either Ctrl, either Alt).
constexpr int kCtrlKey = 0x11, kAltKey = 0x12;

bool editKeyPressed(const EditState &e, int key) {
    return e.editKeys[key] > 5 && e.previousEditKeys[key] < 5;
}

Vec4 corner(Vec4 v) { return make(v.x, v.y, v.z, 0); }
} // namespace

int32_t snapWallYaw(float cameraYaw) {
    // The yaw runs free over many turns; a float beyond int range snaps as if it were 0.
    int32_t a = (cameraYaw > -2.0e9f && cameraYaw < 2.0e9f) ? static_cast<int32_t>(cameraYaw) : 0;
    a = a < 0 ? a + 3690 : a + 90;
    a = -a;
    return ((a + 45) / 90) * 90; // C++ division truncates toward zero, as wanted
}

void turnSelection(Level &level) {
    EditState &e = level.edit;
    if (level.items.inRange(e.selectedItem)) {
        Item &item = level.items[e.selectedItem];
        item.angleDegrees += 90;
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
        s.rotation = static_cast<uint16_t>(s.rotation + 0x4000);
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

void drawGroundGizmo(Vec4 p) {
    glColor4f(0, 0, 0.15f, 0.5f);
    glBegin(GL_QUADS);
    glVertex3f(p.x - kGizmoHalf, p.y, p.z - kGizmoHalf);
    glVertex3f(p.x + kGizmoHalf, p.y, p.z - kGizmoHalf);
    glVertex3f(p.x + kGizmoHalf, p.y, p.z + kGizmoHalf);
    glVertex3f(p.x - kGizmoHalf, p.y, p.z + kGizmoHalf);
    glEnd();
    // The grid lies a little above the plane (y grows down) so that it is not lost in it.
    const float y = p.y - 15.1f;
    glBegin(GL_LINES);
    for (int k = -kGizmoLines; k < kGizmoLines; ++k) {
        const float g = kSector * static_cast<float>(k);
        glVertex3f(p.x + g, y, p.z - kGizmoHalf), glVertex3f(p.x + g, y, p.z + kGizmoHalf);
        glVertex3f(p.x - kGizmoHalf, y, p.z + g), glVertex3f(p.x + kGizmoHalf, y, p.z + g);
    }
    glEnd();
}

void drawWallGizmo(Vec4 p, float cameraYaw) {
    const float a = degToRad(static_cast<float>(snapWallYaw(cameraYaw)));
    const float c = std::cos(a), s = std::sin(a);
    auto vertex = [&](float x, float y, float z) {
        glVertex3f(p.x + x * c - z * s, p.y + y, p.z + x * s + z * c);
    };
    glColor4f(0.15f, 0, 0, 0.5f);
    glBegin(GL_QUADS);
    vertex(-kGizmoHalf, -kGizmoHalf, 0);
    vertex(kGizmoHalf, -kGizmoHalf, 0);
    vertex(kGizmoHalf, kGizmoHalf, 0);
    vertex(-kGizmoHalf, kGizmoHalf, 0);
    glEnd();
    glBegin(GL_LINES);
    for (int k = -kGizmoLines; k < kGizmoLines; ++k) {
        const float g = kSector * static_cast<float>(k);
        vertex(g, -kGizmoHalf, -15), vertex(g, kGizmoHalf, -15);
        vertex(-kGizmoHalf, g, -15), vertex(kGizmoHalf, g, -15);
    }
    glEnd();
}

void updateEditSelection(Level &level) {
    EditState &e = level.edit;
    // The engine's snapshot of this frame stands in for a keyboard read of our own.
    if (level.engine)
        std::memcpy(e.editKeys, level.engine->keys, sizeof e.editKeys);
    else
        std::memset(e.editKeys, 0, sizeof e.editKeys);
    // A selection that is gone (a load forgets it, and the box of the last level's object would
    // stay) leaves nothing drawn around where it was.
    const bool itemSelected = level.items.inRange(e.selectedItem);
    const bool staticSelected = e.selectedStatic >= 0 && level.rooms.inRange(e.selectedStaticRoom) &&
                                level.rooms[e.selectedStaticRoom].statics.inRange(e.selectedStatic);
    if (!itemSelected && !staticSelected && !e.pickActive)
        e.selectionBoxMin = e.selectionBoxMax = e.selectedPlacement = e.pickPoint = Vec4{};

    if (editKeyPressed(e, kCtrlKey)) e.gizmoMode = (e.gizmoMode + 1) % 3;
    if (editKeyPressed(e, kAltKey)) turnSelection(level);

    const float yaw = level.engine ? level.engine->camera.yaw : 0.0f;
    auto gizmo = [&](Vec4 p) {
        if (e.gizmoMode != 1 && e.gizmoMode != 2) return;
        glDepthMask(GL_FALSE);
        if (e.gizmoMode == 1) drawGroundGizmo(p);
        if (e.gizmoMode == 2) drawWallGizmo(p, yaw);
        glDepthMask(GL_TRUE);
        // The pick point and the selection box come next in the driver's grey, not in the
        // plane's faint tint, which would all but hide them.
        glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    };
    if (itemSelected) gizmo(corner(level.items[e.selectedItem].position));
    if (staticSelected) {
        const RoomStatic &s = level.rooms[e.selectedStaticRoom].statics[e.selectedStatic];
        gizmo(make(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)));
    }
    std::memcpy(e.previousEditKeys, e.editKeys, sizeof e.previousEditKeys);
}

void drawSelectionBox(Vec4 min, Vec4 max, Vec4 placement) {
    glPushMatrix();
    glTranslatef(placement.x, placement.y, placement.z);
    glRotatef(-placement.w, 0, 1, 0);
    glTranslatef(-placement.x, -placement.y, -placement.z);
    drawWireBox(min, max);
    glPopMatrix();
}
