// The level render driver: pass order and masks, the sky, lighting, animated textures, room
// boxes and the hand-over to edit-mode drawing and the character update.
#include "render/render_level.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/profiler.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "level/level_guard.h"
#include "render/animation_readout_text.h"
#include "render/character_update.h"
#include "render/edit_drawing.h"
#include "render/mesh_batch.h"
#include "render/meshes.h"
#include "render/occlusion_culling.h"
#include "render/render_buffers.h"
#include "render/room_geometry.h"
#include "render/sprites.h"
#include "render/view_culling.h"
#include "sim/animation.h"
#include "sim/camera.h"
#include "sim/collision.h"

#include <cstring>

int32_t animatedTextureTimer = 0;
uint32_t animatedTextureSteps = 0;

namespace {
const Vec4 kNeutralLight = make(1, 1, 1, 0);

// Copies the four corners (bytes as read, u and v) of one TextureRect onto another.
void copyCorners(TextureRect &to, const TextureRect &from) {
    std::memcpy(to.corners, from.corners, sizeof to.corners);
}
} // namespace

void setSkyView(Camera &camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.fieldOfView, 1.0, 1.0, 1000000.0);
    camera.aspect = 1.0f;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(180, 0, 0, 1);
    glRotatef(-camera.pitch, 1, 0, 0);
    glRotatef(-camera.yaw, 0, 1, 0);
}

void setupSceneLighting() {
    // The alpha that lighting gives a vertex is the diffuse material's. Colour material tracks
    // the current colour while it switches modes, so make that colour white first: otherwise
    // whatever colour the last frame left behind (a faint overlay colour) would decide the
    // alpha test of every lit face.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat zero[4] = {0, 0, 0, 0};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, zero);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT0, GL_POSITION, zero);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    glEnable(GL_COLOR_MATERIAL);
}

void setObjectLight(Vec4 colour) {
    meshBatchLightChanging(colour);
    const GLfloat ambient[4] = {colour.x, colour.y, colour.z, colour.w};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
}

void stepAnimatedTextures(Level &level) {
    if (animatedTextureTimer != 0) {
        --animatedTextureTimer;
        return;
    }
    const int32_t words = level.animatedTextureCount < kAnimatedTextureWords ? level.animatedTextureCount
                                                                             : kAnimatedTextureWords;
    if (words < 1) return;
    const uint16_t *w = level.animatedTextures;
    DynArray<TextureRect> &rects = level.textureRects;
    int32_t at = 1;
    for (int32_t range = 0; range < w[0]; ++range) {
        if (at >= words) break;
        const int32_t n = w[at];
        // The walk never reads past the words the file gave.
        if (at + 1 + n >= words) break;
        const uint16_t *t = &w[at + 1];
        const bool firstOk = rects.inRange(t[0]);
        TextureCorner saved[4];
        if (firstOk) std::memcpy(saved, rects[t[0]].corners, sizeof saved);
        for (int32_t k = 1; k <= n; ++k)
            if (rects.inRange(t[k]) && rects.inRange(t[k - 1])) copyCorners(rects[t[k - 1]], rects[t[k]]);
        if (n > 0 && firstOk && rects.inRange(t[n])) std::memcpy(rects[t[n]].corners, saved, sizeof saved);
        at += n + 2;
    }
    animatedTextureTimer = 10;
    ++animatedTextureSteps;
}

void drawWireBox(Vec4 min, Vec4 max) {
    glLineWidth(5);
    glBegin(GL_LINES);
    for (float y : {min.y, max.y}) {
        glVertex3f(min.x, y, min.z), glVertex3f(max.x, y, min.z);
        glVertex3f(min.x, y, max.z), glVertex3f(max.x, y, max.z);
        glVertex3f(min.x, y, min.z), glVertex3f(min.x, y, max.z);
        glVertex3f(max.x, y, min.z), glVertex3f(max.x, y, max.z);
    }
    glVertex3f(min.x, min.y, min.z), glVertex3f(min.x, max.y, min.z);
    glVertex3f(max.x, min.y, min.z), glVertex3f(max.x, max.y, min.z);
    glVertex3f(max.x, min.y, max.z), glVertex3f(max.x, max.y, max.z);
    glVertex3f(min.x, min.y, max.z), glVertex3f(min.x, max.y, max.z);
    glEnd();
}

bool RenderLevel(Level &level, Engine &engine, Vec4, Vec4, Vec4, Vec4, uint8_t drawSwitch3,
                 uint8_t drawSwitch4, uint8_t textureUnit0) {
    VX_PROFILE_SCOPE("RenderLevel"); // 1
    level.edit.dragDoneThisFrame = 0;
    // Held to the end of the frame (steps 3 and 20); the claim comes before the levelReady test
    // (step 2), see LevelReadGuard.
    LevelReadGuard tables(level);
    if (!tables) {
        // The tables are being emptied or refilled by a load: the buffers made for them are
        // never drawn again.
        releaseLevelBuffers();
        return false;
    }

    setupSceneLighting(); // 4
    const uint32_t B = textureUnit0 ? RS_TEXTURE : RS_NO_TEXTURE;

    glMatrixMode(GL_MODELVIEW); // 5
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, level.atlasTexture);
    setClientArrays(7);

    beginViewCulling(level); // the camera's matrices are loaded now

    glPushMatrix(); // 6
    setSkyView(engine.camera);
    int32_t sky = findSkyMovable(level);
    if (level.generation != 1 && sky != 0)
        drawMovable(level, sky, -1, 0, B | RS_CULL_BACK | RS_NO_DEPTH, kNeutralLight, -1);
    glPopMatrix();

    {
        VX_PROFILE_SCOPE("Render_Sectors"); // 7
        setClientArrays(7);
        setObjectLight(kNeutralLight);
        beginOcclusionTests(level);
        // The nearest rooms first; the others only if they show past those.
        const uint32_t mask = B | RS_CULL_BACK | RS_DEPTH_LESS | RS_CUTOUT;
        const bool fifth = level.roomsTRC.count() > 0;
        const std::vector<int32_t> &order = roomsToDraw(level, fifth);
        const size_t near = occludingRoomCount(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            if (k == near) testRooms(level, order, near);
            if (roomHidden(order[k])) continue;
            if (fifth)
                drawRoomTRC(level, order[k], mask);
            else
                drawRoom(level, order[k], mask);
        }
        if (fifth)
            for (int32_t i : roomsToDraw(level, false))
                drawRoom(level, i, mask);
    }
    setClientArrays(7); // 8
    testRoomContents(); // against the depth the rooms left
    {
        VX_PROFILE_SCOPE("Render_StaticMeshes");
        if (drawSwitch4) {
            for (int32_t i = 0; i < level.rooms.count(); ++i)
                drawRoomStatics(level, i, B | RS_CULL_BACK | RS_DEPTH_LESS | RS_CUTOUT);
            for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
                drawRoomStaticsTRC(level, i, B | RS_CULL_BACK | RS_DEPTH_LESS | RS_CUTOUT);
        }
    }
    {
        VX_PROFILE_SCOPE("Render_Items"); // 9
        drawCharacterItem(level, RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
        if (drawSwitch3) drawItems(level, B | RS_CULL_BACK | RS_DEPTH_LESS | RS_CUTOUT);
    }
    {
        VX_PROFILE_SCOPE("Render_Sprites"); // 10
        drawSprites(level, engine, RS_NO_CULL | RS_TEXTURE | RS_DEPTH_LESS | RS_BLEND);
    }
    {
        VX_PROFILE_SCOPE("Render_SectorAlphas"); // 11
        setClientArrays(0);
        setObjectLight(kNeutralLight);
        if (level.showAlphaFaces)
            for (int32_t i = 0; i < level.rooms.count(); ++i)
                if (roomInView(level, i) && !roomHidden(i))
                    drawRoomAlphaFaces(level, i, B | RS_CULL_BACK | RS_DEPTH_LESS | RS_BLEND);
        for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
            if (roomTRCInView(level, i) && !roomHidden(i))
                drawRoomAlphaFacesTRC(level, i, B | RS_CULL_BACK | RS_DEPTH_LESS | RS_BLEND);
    }
    setClientArrays(0); // 12
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);
    glColor4f(1.0f, 0.2f, 0.0f, 1.0f);
    { VX_PROFILE_SCOPE("Render_Particles"); }

    glPopMatrix();               // 13
    stepAnimatedTextures(level); // 14

    glColor4f(0.5f, 0.5f, 0.5f, 1.0f); // 15
    setRenderState(0);
    setRenderState(RS_CULL_BACK | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);
    glLineWidth(5);

    if (level.walkBlend < 0.95f) { // 16
        EditState &e = level.edit;
        updateEditSelection(level);
        setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_ADDITIVE);
        // The pick point marks where the last pick's ray met the level: nothing before a pick.
        if (e.selectedItem >= 0 || e.selectedStatic >= 0)
            drawWireBox(subtract(e.pickPoint, make(8, 8, 8)), add(e.pickPoint, make(8, 8, 8)));
        drawSelectionBox(e.selectionBoxMin, e.selectionBoxMax, e.selectedPlacement);
        setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);
    }

    setRenderState(0); // 17
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);
    glColor4f(0.15f, 0.15f, 0.15f, 2.0f / 255);
    if (level.showRoomBoxes) {
        for (const Room &room : level.rooms)
            drawWireBox(room.boundsMin, room.boundsMax);
        for (const RoomTRC &room : level.roomsTRC)
            drawWireBox(room.boundsMin, room.boundsMax);
    }

    if (level.walkBlend > 0.1f) updateCharacter(level); // 18

    const int32_t character = itemIndexByType(level, 0); // 19
    drawCharacterAnimationReadout(level, character);
    advanceItemAnimation(level, character);
    return true;
} // 20: the guard lets go
