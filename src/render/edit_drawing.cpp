// Edit-mode selection drawing: the gizmo planes through the selected object and the selection box.
#include "render/edit_drawing.h"

#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/gl.h"
#include "level/level.h"
#include "render/render_level.h"
#include "sim/sim_state.h"

namespace {
constexpr float kGizmoHalf = 102400; // 100 sectors each way
constexpr int kGizmoLines = 100;
constexpr float kSector = 1024;
Vec4 corner(Vec4 v) { return make(v.x, v.y, v.z, 0); }
} // namespace

int32_t snapWallYaw(float cameraYaw) {
    // The yaw runs free over many turns; a float beyond int range snaps as if it were 0.
    int32_t a = (cameraYaw > -2.0e9f && cameraYaw < 2.0e9f) ? static_cast<int32_t>(cameraYaw) : 0;
    a = a < 0 ? a + 3690 : a + 90;
    a = -a;
    return ((a + 45) / 90) * 90; // C++ division truncates toward zero, as wanted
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

void drawEditGizmo(const Level &level, const EditState &e, float cameraYaw) {
    if (e.gizmoMode != 1 && e.gizmoMode != 2) return;
    auto gizmo = [&](Vec4 p) {
        glDepthMask(GL_FALSE);
        if (e.gizmoMode == 1) drawGroundGizmo(p);
        if (e.gizmoMode == 2) drawWallGizmo(p, cameraYaw);
        glDepthMask(GL_TRUE);
        // The pick point and the selection box come next in the driver's grey, not in the
        // plane's faint tint, which would all but hide them.
        glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    };
    if (level.items.inRange(e.selectedItem)) gizmo(corner(level.items[e.selectedItem].position));
    if (e.selectedStatic >= 0 && level.rooms.inRange(e.selectedStaticRoom) &&
        level.rooms[e.selectedStaticRoom].statics.inRange(e.selectedStatic)) {
        const RoomStatic &s = level.rooms[e.selectedStaticRoom].statics[e.selectedStatic];
        gizmo(make(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)));
    }
}

void drawSelectionBox(Vec4 min, Vec4 max, Vec4 placement) {
    glPushMatrix();
    glTranslatef(placement.x, placement.y, placement.z);
    glRotatef(-placement.w, 0, 1, 0);
    glTranslatef(-placement.x, -placement.y, -placement.z);
    drawWireBox(min, max);
    glPopMatrix();
}
