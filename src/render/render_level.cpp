// The level render driver: pass order and masks, the sky, lighting, room boxes, the edit-mode
// drawing and walk mode's debug views. It draws what the world holds and changes none of it.
#include "render/render_level.h"

#include "base/camera.h"
#include "engine/camera_matrices.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/profiler.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "level/level_guard.h"
#include "render/animation_readout_text.h"
#include "render/edit_drawing.h"
#include "render/item_pass.h"
#include "render/level_renderer.h"
#include "render/meshes.h"
#include "render/room_geometry.h"
#include "render/sprites.h"
#include "render/view_state.h"
#include "render/walk_debug.h"
#include "sim/animation.h"
#include "sim/sim_state.h"

namespace {
constexpr Vec4 kNeutralLight{1, 1, 1, 0};
} // namespace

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
    const GLfloat ambient[4] = {colour.x, colour.y, colour.z, colour.w};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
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

namespace {

constexpr uint32_t kSolid = RS_CULL_BACK | RS_DEPTH_LESS | RS_CUTOUT;
constexpr uint32_t kTranslucent = RS_CULL_BACK | RS_DEPTH_LESS | RS_BLEND;
// Below this blend the view is in edit mode and shows the selection.
constexpr float kEditing = 0.95f;
constexpr float kWalking = 0.1f;

void drawSky(Level &level, LevelRenderer &renderer, Engine &engine, uint32_t textures) {
    const int32_t sky = findSkyMovable(level);
    if (level.generation == 1 || sky == 0) return;
    glPushMatrix();
    loadSkyMatrices(engine.camera);
    drawMovable(level, renderer, sky, -1, 0, textures | RS_CULL_BACK | RS_NO_DEPTH, kNeutralLight, -1);
    glPopMatrix();
}

// The nearest rooms first; the others only if they show past those.
void drawRooms(const Level &level, LevelRenderer &renderer, uint32_t textures) {
    VX_PROFILE_SCOPE("Render_Sectors");
    setClientArrays(CA_MESH); // the sky's movable may have changed them
    setObjectLight(kNeutralLight);
    beginOcclusionTests(renderer, level);
    const uint32_t mask = textures | kSolid;
    const bool fifth = level.roomsTRC.count() > 0;
    const std::vector<int32_t> &order = roomsToDraw(renderer, level, fifth);
    const size_t near = occludingRoomCount(renderer, level, order);
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == near) testRooms(renderer, level, order, near);
        if (roomHidden(renderer.occlusion, order[k])) continue;
        if (fifth)
            drawRoomTRC(level, renderer.buffers, order[k], mask);
        else
            drawRoom(level, renderer.buffers, order[k], mask);
    }
    if (fifth)
        for (int32_t i : roomsToDraw(renderer, level, false))
            drawRoom(level, renderer.buffers, i, mask);
}

void drawStatics(const Level &level, LevelRenderer &renderer, uint32_t textures) {
    VX_PROFILE_SCOPE("Render_StaticMeshes");
    for (int32_t i = 0; i < level.rooms.count(); ++i)
        drawRoomStatics(level, renderer, i, textures | kSolid);
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
        drawRoomStaticsTRC(level, renderer, i, textures | kSolid);
}

void drawAlphaFaces(const Level &level, const LevelRenderer &renderer, const ViewState &view,
                    uint32_t textures) {
    VX_PROFILE_SCOPE("Render_SectorAlphas");
    setClientArrays(CA_NONE);
    setObjectLight(kNeutralLight);
    const OcclusionCulling &occlusion = renderer.occlusion;
    if (view.showAlphaFaces)
        for (int32_t i = 0; i < level.rooms.count(); ++i)
            if (roomInView(renderer, level, i) && !roomHidden(occlusion, i))
                drawRoomAlphaFaces(level, i, textures | kTranslucent);
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i)
        if (roomTRCInView(renderer, level, i) && !roomHidden(occlusion, i))
            drawRoomAlphaFacesTRC(level, i, textures | kTranslucent);
}

// The pick point (where the last pick's ray met the level), the gizmo and the selection box.
void drawEditSelection(const Level &level, const EditState &e, const Camera &camera) {
    setRenderState(RS_CULL_BACK | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);
    drawEditGizmo(level, e, camera.yaw);
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_ADDITIVE);
    if (e.selectedItem >= 0 || e.selectedStatic >= 0)
        drawWireBox(subtract(e.pickPoint, make(8, 8, 8)), add(e.pickPoint, make(8, 8, 8)));
    drawSelectionBox(e.selectionBoxMin, e.selectionBoxMax, e.selectedPlacement);
}

void drawRoomBoxes(const Level &level) {
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_ADDITIVE);
    glColor4f(0.15f, 0.15f, 0.15f, 2.0f / 255);
    for (const Room &room : level.rooms)
        drawWireBox(room.boundsMin, room.boundsMax);
    for (const RoomTRC &room : level.roomsTRC)
        drawWireBox(room.boundsMin, room.boundsMax);
}

} // namespace

bool RenderLevel(Level &level, LevelRenderer &renderer, const SimState &sim, const ViewState &view,
                 Engine &engine, bool levelTextures) {
    VX_PROFILE_SCOPE("RenderLevel");
    // Held to the end of the frame; the claim comes before the levelReady test (LevelReadGuard).
    LevelReadGuard tables(level);
    if (!tables) {
        // The tables are being emptied or refilled by a load: what was built for them is never
        // drawn again.
        forgetLevelTables(renderer);
        return false;
    }
    followLevel(renderer, level);
    const uint32_t textures = levelTextures ? RS_TEXTURE : RS_NO_TEXTURE;
    setupSceneLighting();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, renderer.atlas.texture);
    setClientArrays(CA_MESH);
    beginViewCulling(renderer.viewCulling); // the camera's matrices are loaded now
    walkRoomPortals(renderer.viewCulling, level);
    cullItems(renderer.viewCulling, level, renderer.buffers);
    beginItemPoses(renderer);

    drawSky(level, renderer, engine, textures);
    drawRooms(level, renderer, textures);
    setClientArrays(CA_MESH);
    // Against the depth the rooms left; the items are posed while the answers come.
    testRoomContents(renderer.occlusion, [&] { return view.drawItems && poseItemAhead(level, renderer); });
    if (view.drawStatics) drawStatics(level, renderer, textures);
    {
        VX_PROFILE_SCOPE("Render_Items");
        drawCharacterItem(level, renderer, RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
        if (view.drawItems) drawItems(level, renderer, textures | kSolid);
    }
    {
        VX_PROFILE_SCOPE("Render_Sprites");
        drawSprites(level, renderer, engine, RS_NO_CULL | RS_TEXTURE | RS_DEPTH_LESS | RS_BLEND);
    }
    drawAlphaFaces(level, renderer, view, textures);
    setClientArrays(CA_NONE);
    glPopMatrix();

    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glLineWidth(5);
    if (sim.walkBlend < kEditing) drawEditSelection(level, sim.edit, engine.camera);
    if (view.showRoomBoxes) drawRoomBoxes(level);
    if (sim.walkBlend > kWalking) drawWalkDebug(level, sim, view, engine);
    if (view.showDebugText)
        drawCharacterAnimationReadout(level, sim.commandLog, engine, itemIndexByType(level, 0));
    return true;
}
