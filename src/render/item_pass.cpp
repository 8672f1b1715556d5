// Posing an item walks its mesh tree and moves its small meshes into eye space: work for the
// CPU alone, so it can be done while the rasterizer works on the rooms. Drawing a posed item
// makes the GL calls in the order posing and drawing at once would, so the picture is the same.
#include "render/item_pass.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/level_renderer.h"
#include "render/meshes.h"

void beginItemPoses(LevelRenderer &renderer) {
    ItemPoses &poses = renderer.itemPoses;
    poses.on = meshBatchWanted(renderer.meshBatch, renderer.buffers);
    poses.items.assign(renderer.viewCulling.items.size(), PosedItem{});
    poses.meshes.clear();
    poses.records.clear();
    poses.ahead = 0;
    if (!poses.on) return;
    glGetFloatv(GL_MODELVIEW_MATRIX, poses.view.m);
    poses.sides = currentEyeSpaceView();
}

namespace {
void poseItem(const Level &level, LevelRenderer &renderer, size_t entry) {
    ItemPoses &poses = renderer.itemPoses;
    const Item &item = level.items[renderer.viewCulling.items[entry]];
    PoseMatrix base = poses.view;
    base.translate(item.position.x, item.position.y, item.position.z);
    base.rotateY(item.angleDegrees);
    PosedItem &posed = poses.items[entry];
    posed.posed = true;
    posed.first = static_cast<uint32_t>(poses.meshes.size());
    posed.drawn = poseMovable(
        level, item.movableIndex, item.currentAnimation, item.currentFrame, base,
        [&](int32_t mesh, const PoseMatrix &pose) {
            PosedMesh m{mesh, false, static_cast<uint32_t>(poses.records.size()), 0, pose};
            if (streamTakesMesh(level, renderer.buffers, mesh)) {
                const Mesh &shape = level.meshes[mesh];
                m.streamed = true;
                m.count = static_cast<uint32_t>(moveIntoEyeSpace(
                    poses.sides, renderer.buffers.meshes[static_cast<size_t>(mesh)].opaque.records, pose,
                    shape.boundsMin, shape.boundsMax, poses.records));
            }
            poses.meshes.push_back(m);
        });
    posed.end = static_cast<uint32_t>(poses.meshes.size());
}

void drawPosedItem(Level &level, LevelRenderer &renderer, const Item &item, const PosedItem &posed,
                   uint32_t mask) {
    const ItemPoses &poses = renderer.itemPoses;
    setMeshLight(renderer, item.colour);
    if (!posed.drawn) return;
    setRenderState(mask);
    for (uint32_t k = posed.first; k < posed.end; ++k) {
        const PosedMesh &m = poses.meshes[k];
        drawPosedMesh(level, renderer, m.mesh, item.colour, item.intensity1, m.pose,
                      m.streamed ? poses.records.data() + m.first : nullptr, m.count);
    }
}
} // namespace

bool poseItemAhead(const Level &level, LevelRenderer &renderer) {
    ItemPoses &poses = renderer.itemPoses;
    if (!poses.on) return false;
    const ViewCulling &culling = renderer.viewCulling;
    // An item whose reach is unknown has batches still to build: its drawing builds them, and
    // meshes built in between would be drawn as its pose found them.
    while (poses.ahead < culling.items.size() && !(culling.itemReach[poses.ahead] >= 0))
        ++poses.ahead;
    if (poses.ahead == culling.items.size()) return false;
    poseItem(level, renderer, poses.ahead++);
    return true;
}

void drawItems(Level &level, LevelRenderer &renderer, uint32_t mask) {
    if (level.items.count() == 0) return;
    setRenderState(mask);
    const ViewCulling &culling = renderer.viewCulling;
    ItemPoses &poses = renderer.itemPoses;
    if (!poses.on) {
        for (int32_t i : culling.items) {
            const Item &item = level.items[i];
            if (roomContentsHidden(renderer.occlusion, item.room)) continue;
            glPushMatrix();
            glTranslatef(item.position.x, item.position.y, item.position.z);
            glRotatef(item.angleDegrees, 0, 1, 0);
            drawMovable(level, renderer, item.movableIndex, item.currentAnimation, item.currentFrame, mask,
                        item.colour, item.intensity1);
            glPopMatrix();
        }
        return;
    }
    beginMeshBatch(renderer.meshBatch, renderer.buffers);
    for (size_t k = 0; k < culling.items.size(); ++k) {
        const Item &item = level.items[culling.items[k]];
        if (roomContentsHidden(renderer.occlusion, item.room)) continue;
        if (!poses.items[k].posed) poseItem(level, renderer, k);
        drawPosedItem(level, renderer, item, poses.items[k], mask);
    }
    endMeshBatch(renderer.meshBatch);
    glLoadMatrixf(poses.view.m); // a mesh drawn on its own loaded its pose
}
