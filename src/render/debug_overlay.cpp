// The debug overlay: the two side lists of turning thumbnails, the "Edit Mode" banner, labels
// over items and the statistics line. It runs after the final blit, so everything it draws is
// at window resolution whatever the render resolution is.
#include "render/debug_overlay.h"

#include "engine/camera_matrices.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/profiler.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/level_renderer.h"
#include "render/meshes.h"
#include "render/overlay_lists.h"
#include "render/render_level.h"
#include "render/view_state.h"
#include "sim/sim_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr float kLabelReach = 8184;
constexpr float kCardDistance = 1024;
constexpr float kCardSize = 200;
constexpr float kListSideDistance = 850; // of both lists in edit mode; they slide 500 further out
constexpr Vec4 kCardLight{1, 1, 1, 0};

bool differs(float a, float b) { return std::fabs(a - b) > 1e-4f; }

// The six faces of a box as filled quads (the depth backdrop of a card).
void drawSolidBox(Vec4 mn, Vec4 mx) {
    const float x[2] = {mn.x, mx.x}, y[2] = {mn.y, mx.y}, z[2] = {mn.z, mx.z};
    // Corner k: bit 0 x, bit 1 y, bit 2 z. Seen from outside every face turns clockwise, the
    // winding of front faces: front culling then leaves the box's far side.
    static const int faces[6][4] = {{1, 3, 2, 0}, {6, 7, 5, 4}, {4, 5, 1, 0},
                                    {3, 7, 6, 2}, {2, 6, 4, 0}, {5, 7, 3, 1}};
    glBegin(GL_QUADS);
    for (const auto &f : faces)
        for (int k : f)
            glVertex3f(x[k & 1], y[k >> 1 & 1], z[k >> 2 & 1]);
    glEnd();
}

float labelWidth(const Engine &engine, const char *text, float size);

// A scissor box for as long as it lives. In a frame the redraw gate skips, the scissor test is
// already on with an empty box (nothing is drawn at all): it is left as it is then.
class ScopedClip {
  public:
    explicit ScopedClip(const ClipBox &box) : skipped_(glIsEnabled(GL_SCISSOR_TEST)) {
        set(box);
        if (!skipped_) glEnable(GL_SCISSOR_TEST);
    }
    ~ScopedClip() {
        if (!skipped_) glDisable(GL_SCISSOR_TEST);
    }
    ScopedClip(const ScopedClip &) = delete;
    ScopedClip &operator=(const ScopedClip &) = delete;
    void set(const ClipBox &b) {
        if (!skipped_) glScissor(b.x, b.y, b.width, b.height);
    }

  private:
    bool skipped_;
};

// The rows between `top` and `bottom` (view fractions from the top) across the whole view.
ClipBox rowsBox(float top, float bottom, int viewWidth, int viewHeight) {
    const int y0 = static_cast<int>(std::lround((1 - bottom) * static_cast<float>(viewHeight)));
    const int y1 = static_cast<int>(std::lround((1 - top) * static_cast<float>(viewHeight)));
    return {0, y0, viewWidth, std::max(0, y1 - y0)};
}

// One thumbnail of a list: what it shows, where, and the angle it turned to this frame.
struct Card {
    int32_t index = 0; // movable or mesh index
    Vec4 centre, boundsMin, boundsMax;
    float row = 0, spin = 0;
    Vec4 side, up; // the camera's: the card stands in the view's plane
};

// The scale that makes a card's largest side 200 units (nothing for a box without extent).
float cardScale(const Card &c) {
    const Vec4 extent = absoluteIntegerParts(subtract(c.boundsMax, c.boundsMin));
    const float s = maximumOf3(extent.x, extent.y, extent.z);
    return s != 0 ? kCardSize / s : 0;
}

// A card's placement: to its centre, scaled, stood upright in the view (the model's vertical
// axis along the camera's up, whatever its pitch: looking down, a card still shows its front,
// not its top), turned about that axis; then to the middle of its box. Pushes one matrix.
void placeCard(const Card &c, float enlarge) {
    const Vec4 middle = scale(add(c.boundsMin, c.boundsMax), 0.5f);
    const float k = cardScale(c);
    const Vec4 depth = cross(c.side, c.up);
    const float upright[16] = {c.side.x, c.side.y, c.side.z, 0, c.up.x, c.up.y, c.up.z, 0,
                               depth.x,  depth.y,  depth.z,  0, 0,      0,      0,      1};
    glPushMatrix();
    glTranslatef(c.centre.x, c.centre.y, c.centre.z);
    glScalef(k, k, k);
    glMultMatrixf(upright);
    glRotatef(c.spin, 0, 1, 0);
    if (enlarge != 1) glScalef(enlarge, enlarge, enlarge);
    glTranslatef(-middle.x, -middle.y, -middle.z);
}

// The cards of one list in four passes (depth backdrops, pictures, wire boxes, labels) instead
// of card by card: the cards do not overlap, so the picture is the same, and the render state
// changes a few times per list rather than a dozen times per card, which software GL pays for
// dearly.
void drawCards(Level &level, LevelRenderer &renderer, Engine &engine, const Card *cards, int32_t count,
               bool movables, Vec4 side, Vec4 up, float sideDistance, ScopedClip &clip,
               const ClipBox &labelRows) {
    if (count == 0) return;
    glBindTexture(GL_TEXTURE_2D, renderer.atlas.texture);

    // The depth of each enlarged box's far side, over whatever the scene left there.
    setRenderState(RS_CULL_FRONT | RS_NO_TEXTURE | RS_DEPTH_ALWAYS | RS_ADDITIVE);
    setClientArrays(CA_NONE);
    glColor4f(0.15f, 0.15f, 1.0f, 1.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (int32_t i = 0; i < count; ++i) {
        placeCard(cards[i], 1.521f);
        drawSolidBox(cards[i].boundsMin, cards[i].boundsMax);
        glPopMatrix();
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The pictures.
    setClientArrays(CA_MESH);
    glColor4f(1, 1, 1, 1);
    const uint32_t pictureMask = RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_BLEND;
    for (int32_t i = 0; i < count; ++i) {
        placeCard(cards[i], 1);
        if (movables) {
            drawMovable(level, renderer, cards[i].index, -1, 0, pictureMask, kCardLight, 0);
        } else {
            setRenderState(pictureMask);
            drawMesh(level, renderer, cards[i].index, kCardLight, 0);
        }
        glPopMatrix();
    }

    // The wire boxes, bright for the card in the middle of the list.
    setRenderState(RS_CULL_FRONT | RS_NO_TEXTURE | RS_DEPTH_ALWAYS | RS_ADDITIVE);
    setClientArrays(CA_NONE);
    for (int32_t i = 0; i < count; ++i) {
        const bool centred = std::fabs(cards[i].row) < 200;
        if (movables)
            centred ? glColor4f(0.075f, 0.075f, 0.5f, 1) : glColor4f(0.015f, 0.015f, 0.0751f, 1);
        else
            centred ? glColor4f(0.175f, 0.5f, 0.075f, 1) : glColor4f(0.0125f, 0.05f, 0.025f, 1);
        placeCard(cards[i], 1);
        drawWireBox(cards[i].boundsMin, cards[i].boundsMax);
        glPopMatrix();
    }

    if (!movables) { // mesh cards have no label
        glColor4f(0.5f, 0.5f, 0.35f, 1);
        setRenderState(RS_NO_CULL | RS_TEXTURE | RS_OPAQUE);
        return;
    }
    // The labels over the cards: wider than a column, they are kept only to the list's rows.
    clip.set(labelRows);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_OPAQUE);
    for (int32_t i = 0; i < count; ++i) {
        const Card &c = cards[i];
        if (std::fabs(c.row) < 200)
            glColor4f(0.5f, 0.5f, 0.35f, 1);
        else
            glColor4f(0.15f, 0.15f, 0.075f, 1);
        char text[64];
        movableCardLabel(level.generation, c.index, level.movables[c.index].objectId, text, sizeof text);
        // At the card's distance the view reaches 1024 units to either side; a long name centred
        // on a card near the edge would run off it, so it moves inward by what it would overhang.
        const float overhang =
            kListSideDistance + labelWidth(engine, text, 35) * 0.5f - 0.98f * kCardDistance;
        // Just above its own card, nearer to it than to the card of the next row.
        const float halfHeight = cardScale(c) * (c.boundsMax.y - c.boundsMin.y) * 0.5f;
        // (Up runs down the screen here: the glyphs rise from `at` along minus up.)
        Vec4 at = add(c.centre, scale(up, -(std::fabs(halfHeight) + 12)));
        if (overhang > 0) at = add(at, scale(side, sideDistance > 0 ? overhang : -overhang));
        drawLabel(engine, engine.defaultFont, text, at, 35);
    }
}

Vec4 cardCentre(Vec4 position, Vec4 forward, Vec4 side, Vec4 up, float sideDistance, float row) {
    return subtract(add(add(position, scale(forward, kCardDistance)), scale(up, row)),
                    scale(side, sideDistance));
}

// The flat-text size that keeps every line of `text` within `room` of the view's width: the
// statistics line is wider than the view at the usual size 65.
float fittingTextSize(const Engine &engine, const char *text, float size, float room) {
    if (engine.defaultFont < 0 || static_cast<size_t>(engine.defaultFont) >= engine.fonts.size()) return size;
    const FontAtlas &font = engine.fonts[static_cast<size_t>(engine.defaultFont)];
    return fittedTextSize(size, flatTextWidth(font, text, size), room);
}

// World width of a label of `size` (the width of "W"), as drawLabel lays it out.
float labelWidth(const Engine &engine, const char *text, float size) {
    if (engine.defaultFont < 0 || static_cast<size_t>(engine.defaultFont) >= engine.fonts.size()) return 0;
    const GlyphRect *glyphs = engine.fonts[static_cast<size_t>(engine.defaultFont)].glyphs;
    const float w = glyphs['W'].right - glyphs['W'].left;
    if (w <= 0) return 0;
    float total = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p;) {
        const GlyphRect &g = glyphs[nextAtlasCharacter(p)];
        total += (g.right - g.left) / w * size;
    }
    return total;
}

void drawBanner(float walkBlend, Engine &engine) {
    static const uint8_t grey[4] = {0x40, 0x40, 0x40, 0xFF};
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_MODULATE);
    drawRoundedRect(0, 1 + walkBlend, 1.75f, 0.2f, 0.03f, grey);
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    drawTextF(engine, 0.075f, 0.005f - walkBlend, 50, "Edit Mode");
}
} // namespace

void drawRoundedRect(float cx, float cy, float width, float height, float radius, const uint8_t colour[4]) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4ub(colour[0], colour[1], colour[2], colour[3]);
    // Corner centres in the order of the quarter circles: right top, left top, left bottom, right bottom.
    const float ix = width * 0.5f - radius, iy = height * 0.5f - radius;
    const float corners[4][2] = {{ix, iy}, {-ix, iy}, {-ix, -iy}, {ix, -iy}};
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(cx, cy, 0.1f);
    float firstX = 0, firstY = 0;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 10; ++k) {
            const float a = static_cast<float>(k + 10 * c) * 0.05f * 3.141f;
            const float x = cx + corners[c][0] + radius * std::cos(a),
                        y = cy + corners[c][1] + radius * std::sin(a);
            if (c == 0 && k == 0) firstX = x, firstY = y;
            glVertex3f(x, y, 0.1f);
        }
    glVertex3f(firstX, firstY, 0.1f); // the last straight edge back to the first corner
    glEnd();
    glPopMatrix();
}

bool sideListColumn(float sideDistance, float top, float bottom, int viewWidth, int viewHeight,
                    ClipBox &box) {
    // At the cards' distance the view spans the card distance to either side (a 90 degree view);
    // a turning card reaches its box's diagonal, half the card size times the square root of 2.
    const float reach = kCardSize * 0.75f;
    const float left = (1 + (sideDistance - reach) / kCardDistance) / 2;
    const float right = (1 + (sideDistance + reach) / kCardDistance) / 2;
    const float w = static_cast<float>(viewWidth);
    const int x0 = std::clamp(static_cast<int>(std::lround(left * w)), 0, viewWidth);
    const int x1 = std::clamp(static_cast<int>(std::lround(right * w)), 0, viewWidth);
    box = rowsBox(top, bottom, viewWidth, viewHeight);
    box.x = x0, box.width = x1 - x0;
    return box.width > 0 && box.height > 0;
}

namespace {

// One side list, its middle row at the list's scroll position: the right one shows every
// movable, the left one the static mesh of every mesh link.
void drawSideList(Level &level, LevelRenderer &renderer, const SimState &sim, Engine &engine, bool movables,
                  Vec4 position, Vec4 forward, Vec4 up, Vec4 side, float top, float bottom) {
    const float slide = 500 * sim.walkBlend + kListSideDistance;
    const float d = movables ? slide : -slide;
    const float scroll = movables ? sim.edit.scrollPosition2 : sim.edit.scrollPosition1;
    float &spin = movables ? renderer.movableCardSpin : renderer.meshCardSpin;
    Card cards[16];
    int32_t first, last, n = 0;
    listRowRange(scroll, movables ? level.movables.count() : level.meshLinks.count(), first, last);
    for (int32_t i = first; i <= last && n < 16; ++i) {
        const int32_t index = movables ? i : level.meshLinks[i].meshIndex;
        if (!listRowVisible(i, scroll) || (!movables && !level.meshes.inRange(index))) continue;
        const float row = listRowOffset(i, scroll);
        const Vec4 lo = movables ? level.movables[index].boundsMin : level.meshes[index].boundsMin;
        const Vec4 hi = movables ? level.movables[index].boundsMax : level.meshes[index].boundsMax;
        spin += 0.2f;
        cards[n++] =
            Card{index, cardCentre(position, forward, side, up, d, row), lo, hi, row, spin, side, up};
    }
    // Each list stays in its column and inside the picture: a row scrolled to the edge is cut
    // there, never drawn over the cinema bars, the banner or the status line.
    ClipBox box;
    if (!sideListColumn(d, top, bottom, static_cast<int>(engine.width), static_cast<int>(engine.height), box))
        return;
    ScopedClip clip(box);
    drawCards(level, renderer, engine, cards, n, movables, side, up, d, clip,
              rowsBox(top, bottom, static_cast<int>(engine.width), static_cast<int>(engine.height)));
}

// Left Ctrl + T: the counts of the level's tables in two lines just above the foot, on a dark
// band. Returns the top of the band.
float drawStatistics(const Level &level, const ParticlePool &particles, Engine &engine, float footTop) {
    const LevelCounts c = levelCounts(level);
    int32_t active = 0, free = 0;
    particleCounts(particles, active, free);
    char text[256];
    std::snprintf(text, sizeof text,
                  "Rooms %d Items %d Meshes %d Texture Rects %d Texture Pages %d \nMovables %d Animations %d "
                  "Sprites %d MeshLinks %d Particles %d:%d",
                  c.sectors, c.items, c.meshes, c.textureRects, c.texturePages, c.movables, c.animations,
                  c.sprites, c.meshLinks, active, free);
    const float size = fittingTextSize(engine, text, 65, 0.97f);
    const float height = 2 * lineAdvance(engine, engine.defaultFont, size);
    const float x = 0.01f, y = footTop - height - 0.006f;
    drawTextBacking(engine, x, y, textWidth(engine, text, size), height, 0.55f);
    glColor4f(0.8f, 0.8f, 0.8f, 1);
    drawText(engine, engine.defaultFont, text, x, y, size);
    return y;
}

// A label's line height in world units at `size` (the world width of "W").
float labelLineHeight(const Engine &engine, float size) {
    if (engine.defaultFont < 0 || static_cast<size_t>(engine.defaultFont) >= engine.fonts.size()) return 0;
    const GlyphRect *glyphs = engine.fonts[static_cast<size_t>(engine.defaultFont)].glyphs;
    const float w = glyphs['W'].right - glyphs['W'].left;
    return w > 0 ? size * (glyphs['A'].top - glyphs['A'].bottom) / w : 0;
}

// Key 7: the two label lines over every item within reach of the camera. A far label is drawn
// larger, so that its lines never shrink below a fortieth of the view's height (10 pixels at
// least): readable, and still small beside a near one.
void drawItemLabels(const Level &level, Engine &engine, Vec4 position, Vec4 forward, Vec4 up) {
    constexpr float kSize = 100;
    const float minimumPixels = std::max(10.0f, static_cast<float>(engine.height) / 40);
    const float lineHeight = labelLineHeight(engine, kSize);
    const float focal = static_cast<float>(engine.height) * 0.5f /
                        std::tan(engine.camera.fieldOfView * 0.5f * 3.141f / 180.0f);
    char line1[64], line2[64];
    for (int32_t i = 0; i < level.items.count(); ++i) {
        const Item &item = level.items[i];
        const Vec4 p = make(item.position.x, item.position.y, item.position.z);
        if (!(length(subtract(position, p)) < kLabelReach)) continue;
        const float depth = dot(subtract(p, position), forward);
        float grow = 1;
        if (depth > 0 && lineHeight > 0 && std::isfinite(focal)) {
            const float pixels = lineHeight * focal / depth;
            if (pixels < minimumPixels) grow = minimumPixels / pixels;
        }
        itemLabelLines(level.generation, i, item, line1, sizeof line1, line2, sizeof line2);
        drawLabel(engine, engine.defaultFont, line1, p, kSize * grow);
        drawLabel(engine, engine.defaultFont, line2, add(p, scale(up, kSize * grow)), kSize * grow);
    }
}

} // namespace

void RenderDebug(Level &level, LevelRenderer &renderer, const SimState &sim, const ViewState &view,
                 Engine &engine, Vec4 position, Vec4 forward, Vec4 up, Vec4 side, const OverlayArea &area) {
    if (!level.levelReady.load()) return;
    // The caller holds the tables (LevelReadGuard); the GL state was changed behind the caches.
    followLevel(renderer, level);
    forgetRenderState();
    forgetClientArrays();
    VX_PROFILE_SCOPE("RenderDebug");
    setRenderState(RS_CULL_BACK | RS_DEPTH_LESS | RS_BLEND);
    loadCameraMatrices(engine.camera);

    const bool editing = sim.walkBlend < 0.95f;
    const bool shelves = view.hideShelves == 0;
    // The statistics first, above the foot: what the scene draws keeps above them.
    float bottom = std::min(area.bottom, area.footTop);
    if (view.showDebugText) {
        bottom = std::min(bottom, drawStatistics(level, sim.particles, engine, area.footTop));
        loadCameraMatrices(engine.camera);
    }
    // Below the banner ("Edit Mode" at size 50 reaches 2 aspect / 50 down while it is in).
    const float bannerBottom = shelves ? 0.005f + 2.0f * engine.aspect / 50 - sim.walkBlend : 0;
    const float top = std::max(area.top, bannerBottom);
    if (shelves && editing) {
        drawSideList(level, renderer, sim, engine, true, position, forward, up, side, top, bottom);
        drawSideList(level, renderer, sim, engine, false, position, forward, up, side, top, bottom);
    }
    setClientArrays(CA_NONE);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
    glColor4f(0.15f, 0.75f, 0.15f, 1.0f);
    if (view.showItemLabels && bottom > area.top) {
        // Labels stay in the picture: not over the cinema bars or the lines at the foot.
        ScopedClip clip(
            rowsBox(area.top, bottom, static_cast<int>(engine.width), static_cast<int>(engine.height)));
        drawItemLabels(level, engine, position, forward, up);
    }
    if (shelves) drawBanner(sim.walkBlend, engine);
}

const char *overlayMotion(const Level &level, const SimState &sim, const ViewState &view) {
    if (!level.levelReady.load()) return nullptr;
    const EditState &e = sim.edit;
    if (differs(e.scrollPosition1, e.scrollTarget1) || differs(e.scrollPosition2, e.scrollTarget2))
        return "side list scrolls";
    if (differs(sim.walkBlend, sim.walkMode)) return "edit banner slides";
    if (view.hideShelves) return nullptr;
    if (sim.walkBlend < 0.95f && (level.movables.count() > 0 || level.meshLinks.count() > 0))
        return "thumbnails spin";
    return nullptr;
}
