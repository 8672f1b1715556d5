// Sprites: item sprites (one picture of a sequence, chosen by the item's frame) and the sprites
// rooms place at some of their vertices. Both face the camera and are sent as single quads.
#include "render/sprites.h"

#include "base/camera.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/level_renderer.h"

namespace {
// The corners around P (left/right along the camera's side, top/bottom along its up) with the
// texture rectangle, in the order C1..C4 of the item sprites.
void sendQuad(Vec4 p, Vec4 side, Vec4 up, float w, float h, const SpriteRect &r) {
    const float left = w, right = -w, top = -2 * h, bottom = 0;
    const Vec4 c[4] = {add(p, add(scale(up, top), scale(side, left))),
                       add(p, add(scale(up, top), scale(side, right))),
                       add(p, add(scale(up, bottom), scale(side, right))),
                       add(p, add(scale(up, bottom), scale(side, left)))};
    const float u[4] = {r.u, r.u + r.du, r.u + r.du, r.u}, v[4] = {r.v, r.v, r.v + r.dv, r.v + r.dv};
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        glTexCoord2f(u[k], v[k]);
        glVertex3f(c[k].x, c[k].y, c[k].z);
    }
    glEnd();
}

// About two world units per texel: the stored size is texels x 256 plus a margin.
float halfWidth(const SpriteTexture &t) { return static_cast<float>(t.width >> 7); }
float halfHeight(const SpriteTexture &t) { return static_cast<float>(t.height >> 7); }
} // namespace

SpriteRect spriteRect(const SpriteTexture &t, float atlasWidth, float atlasHeight, bool roomSprite) {
    SpriteRect r;
    const float column = static_cast<float>(t.tile & 0xF), row = static_cast<float>(t.tile >> 4);
    r.u = t.x / atlasWidth + column / 16;
    r.v = t.y / atlasHeight + row / 8;
    const float margin = roomSprite ? 255.0f : 256.0f;
    r.du = (static_cast<float>(t.width) - margin) / (256.0f * 4096.0f);
    r.dv = (static_cast<float>(t.height) - margin) / (256.0f * 2048.0f);
    return r;
}

int32_t spritePicture(int32_t frame, int32_t length) {
    const uint32_t n = length > 0 ? static_cast<uint32_t>(length) : 1;
    return static_cast<int32_t>(static_cast<uint32_t>(frame) / 30 % n);
}

void drawItemSprite(const Level &level, const Atlas &atlas, Engine &engine, int32_t sequence, Vec4 position,
                    int32_t frame) {
    if (sequence < 0 || !level.spriteSequences.inRange(sequence)) return;
    const SpriteSequence &seq = level.spriteSequences[sequence];
    const int64_t first = seq.firstTexture;
    if (first < 0 || first >= level.spriteTextures.count()) return;
    const int64_t t = first + spritePicture(frame, -static_cast<int32_t>(seq.negativeLength));
    if (t >= level.spriteTextures.count()) return;
    const SpriteTexture &tex = level.spriteTextures[static_cast<int32_t>(t)];
    const Camera &camera = engine.camera;
    sendQuad(position, cameraSide(camera), cameraUp(camera), halfWidth(tex), halfHeight(tex),
             spriteRect(tex, atlas.width, atlas.height, false));
}

void drawRoomSprite(const Level &level, const Atlas &atlas, Engine &engine, int32_t texture, Vec4 position) {
    if (texture < 0 || !level.spriteTextures.inRange(texture)) return;
    const SpriteTexture &tex = level.spriteTextures[texture];
    const Camera &camera = engine.camera;
    sendQuad(position, cameraSide(camera), cameraUp(camera), halfWidth(tex), halfHeight(tex),
             spriteRect(tex, atlas.width, atlas.height, true));
}

void drawSprites(const Level &level, const LevelRenderer &renderer, Engine &engine, uint32_t mask) {
    setRenderState(mask);
    setClientArrays(CA_NONE);
    for (int32_t i = 1; i < level.items.count(); ++i) {
        const Item &item = level.items[i];
        if (item.spriteSequenceIndex == -1 || !itemInView(renderer.viewCulling, level, item)) continue;
        drawItemSprite(level, renderer.atlas, engine, item.spriteSequenceIndex, item.position,
                       item.currentFrame);
    }
    glDepthMask(GL_FALSE);
    for (int32_t r = 0; r < level.rooms.count(); ++r) {
        if (!roomSpritesInView(renderer.viewCulling, level, r)) continue;
        const Room &room = level.rooms[r];
        const RoomGeometry &g = room.geometry;
        for (const RoomSprite &s : g.sprites) {
            if (!g.vertices.inRange(s.vertex)) continue;
            const RoomVertex &v = g.vertices[s.vertex];
            // Room vertices are stored relative to the room in x and z.
            const Vec4 p = make(static_cast<float>(v.x + room.x), v.y, static_cast<float>(v.z + room.z));
            drawRoomSprite(level, renderer.atlas, engine, s.texture, p);
        }
    }
    glDepthMask(GL_TRUE);
}
