// Edit-mode selection drawing.
#include "render/edit_drawing.h"

#include "engine/gl.h"
#include "render/render_level.h"

void updateEditSelection(Level &) {}

void drawSelectionBox(Vec4 min, Vec4 max, Vec4 placement) {
    glPushMatrix();
    glTranslatef(placement.x, placement.y, placement.z);
    glRotatef(-placement.w, 0, 1, 0);
    glTranslatef(-placement.x, -placement.y, -placement.z);
    drawWireBox(min, max);
    glPopMatrix();
}
