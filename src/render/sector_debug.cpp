// The sector debug view: sector outlines at their floor and ceiling heights, coloured by the
// triangle each corner lies in, the room's bounds and the floor points under the character.
#include "render/sector_debug.h"

#include <cmath>

#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "sim/animation.h"
#include "sim/collision.h"

namespace {

// The outline's corners stop 24 units short of the next sector, so neighbours stay apart.
constexpr float kOutline = 1000.0f;

// Each of the four (i, j) pairs gives one edge along x, one along y and one along z, 12 in all.
// Colour and line width are whatever the caller has set.
void wireBox(Vec4 a, Vec4 b) {
    const float xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y}, zs[2] = {a.z, b.z};
    glBegin(GL_LINES);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            glVertex3f(xs[0], ys[i], zs[j]), glVertex3f(xs[1], ys[i], zs[j]);
            glVertex3f(xs[i], ys[0], zs[j]), glVertex3f(xs[i], ys[1], zs[j]);
            glVertex3f(xs[i], ys[j], zs[0]), glVertex3f(xs[i], ys[j], zs[1]);
        }
    glEnd();
}

} // namespace

void drawSectorGrid(Level &level, int32_t room) {
    const bool trc = level.generation == 5;
    // The generation picks the table, and the index is checked against that same table before
    // anything is read from it.
    if (room < 0 || room >= (trc ? level.roomsTRC.count() : level.rooms.count())) return;
    const uint32_t numX = trc ? level.roomsTRC[room].numX : level.rooms[room].numX;
    const uint32_t numZ = trc ? level.roomsTRC[room].numZ : level.rooms[room].numZ;
    const Vec4 o = roomOrigin(level, room);
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_ADDITIVE);
    // Only as many cells as the room stores: a hostile grid size draws no more than that.
    const uint32_t cells = sectorCount(level, room);
    // Sectors are numbered i * numZ + j. With numX 4, numZ 3 and 10 stored cells, the last column
    // draws only j = 0 (index 9). The 64-bit product keeps a huge grid from wrapping round to a
    // small index.
    for (uint32_t i = 0; i < numX; ++i)
        for (uint32_t j = 0; j < numZ && (uint64_t)i * numZ + j < cells; ++j) {
            // The corners go round the square, so joining k to (k + 1) % 4 below closes the
            // outline without a diagonal.
            Vec4 p[4] = {add(o, make(1024.0f * i, 0, 1024.0f * j)),
                         add(o, make(1024.0f * i, 0, 1024.0f * j + kOutline)),
                         add(o, make(1024.0f * i + kOutline, 0, 1024.0f * j + kOutline)),
                         add(o, make(1024.0f * i + kOutline, 0, 1024.0f * j))};
            // A sector without floor functions keeps the outline's own green.
            uint8_t colour[4][4];
            for (int k = 0; k < 4; ++k) {
                colour[k][0] = 0, colour[k][1] = 26, colour[k][2] = 0, colour[k][3] = 64;
                // Each corner is looked up by itself, so one sector's corners can differ in height
                // and colour, as on a slope.
                p[k].y = floorHeightAt(level, room, p[k], colour[k]);
            }
            // The first corner answers for the whole sector: without a floor there, neither
            // outline is drawn.
            if (p[0].y == kNoFloor) continue;
            glLineWidth(6.0f);
            glColor4f(0.0f, 0.1f, 0.0f, 0.25f);
            glBegin(GL_LINES);
            for (int k = 0; k < 4; ++k) {
                const int n = (k + 1) % 4;
                glColor4ubv(colour[k]), glVertex3f(p[k].x, p[k].y, p[k].z);
                glColor4ubv(colour[n]), glVertex3f(p[n].x, p[n].y, p[n].z);
            }
            glEnd();
            // Overwrites the floor heights in place, so the floor outline has to be sent before
            // this loop.
            for (Vec4 &q : p)
                q.y = ceilingHeightAt(level, room, q);
            glColor4f(0.0f, 0.1f, 0.1f, 0.1255f);
            glBegin(GL_LINES);
            for (int k = 0; k < 4; ++k) {
                const int n = (k + 1) % 4;
                glVertex3f(p[k].x, p[k].y, p[k].z), glVertex3f(p[n].x, p[n].y, p[n].z);
            }
            glEnd();
        }
    // Line width and colour are set here because wireBox sets neither.
    glLineWidth(5.0f);
    glColor4f(0.1f, 0.0f, 0.0f, 0.1255f);
    if (trc)
        wireBox(level.roomsTRC[room].boundsMin, level.roomsTRC[room].boundsMax);
    else
        wireBox(level.rooms[room].boundsMin, level.rooms[room].boundsMax);
}

void drawCharacterSectorPoints(Level &level) {
    const int32_t index = findItemIndex(level, 0);
    if (index < 0) return;
    const Item &c = level.items[index];
    // The index is compared with the stored sector count before it is used, so a position with no
    // stored sector draws nothing.
    const uint32_t s = sectorIndexAt(level, c.room, c.position);
    if (s >= sectorCount(level, c.room)) return;
    const Sector &sector = level.generation == 5 ? level.roomsTRC[c.room].sectors[(int32_t)s]
                                                 : level.rooms[c.room].sectors[(int32_t)s];
    // Walls and sectors without floor data are left out, as there is no shaped floor to show.
    if (sector.floor == kWallMarker || sector.floorDataIndex == 0) return;
    // Steps back to the sector's low corner: x = 5000 has a remainder of 904 and gives 4096.
    const float cx = c.position.x - std::fmod(c.position.x, 1024.0f);
    const float cz = c.position.z - std::fmod(c.position.z, 1024.0f);
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_ADDITIVE);
    glPointSize(8.0f);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POINTS);
    // Points lie 1024 / 15, about 68 units, apart. The last is at 14/15 of the side, about 956, so
    // none falls on the next sector.
    for (int a = 0; a < 15; ++a)
        for (int b = 0; b < 15; ++b) {
            Vec4 p = make(cx + 1024.0f * a / 15, 0, cz + 1024.0f * b / 15);
            p.y = floorHeightAt(level, c.room, p);
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
}
