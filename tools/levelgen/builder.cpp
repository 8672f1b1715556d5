// Room geometry, sectors and floor data from cell grids, and box meshes, for the ready-made levels.
//
// Faces are wound clockwise as seen from their visible side (the viewer culls the others): for
// corners p0, p1, p2 the cross product (p1 - p0) x (p2 - p0) points away from the viewer.
#include "levelgen/builder.h"

#include <algorithm>
#include <cmath>

namespace levelgen {
namespace {

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
long long dot(V3 a, V3 b) { return (long long)a.x * b.x + (long long)a.y * b.y + (long long)a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// True when the face p0, p1, p2 shows its front to a viewer in direction `toViewer`.
bool facesViewer(V3 p0, V3 p1, V3 p2, V3 toViewer) {
    return dot(cross(sub(p1, p0), sub(p2, p0)), toViewer) < 0;
}

bool inside(const Grid &g, int cx, int cz) { return cx >= 0 && cz >= 0 && cx < g.numX && cz < g.numZ; }

// Floor corner heights c0 (x min, z min), c1 (x min, z max), c2 (x max, z min), c3 (x max, z max).
void floorCorners(const Cell &c, int out[4]) {
    for (int k = 0; k < 4; ++k)
        out[k] = c.floor;
    if (c.slopeX >= 0) {
        out[0] += 256 * c.slopeX;
        out[1] += 256 * c.slopeX;
    } else {
        out[2] -= 256 * c.slopeX;
        out[3] -= 256 * c.slopeX;
    }
    if (c.slopeZ >= 0) {
        out[0] += 256 * c.slopeZ;
        out[2] += 256 * c.slopeZ;
    } else {
        out[1] -= 256 * c.slopeZ;
        out[3] -= 256 * c.slopeZ;
    }
    if (c.cornerCode) {
        int t[4];
        for (int k = 0; k < 4; ++k)
            t[k] = (c.cornerWord >> (4 * k)) & 15;
        int m = std::max(std::max(t[0], t[1]), std::max(t[2], t[3]));
        out[0] += 256 * (m - t[1]);
        out[1] += 256 * (m - t[2]);
        out[2] += 256 * (m - t[0]);
        out[3] += 256 * (m - t[3]);
    }
}

struct GeometryWriter {
    const Grid &g;
    TexCache &tex;
    RoomLayer &layer;
    std::map<std::tuple<int, int, int>, uint16_t> index;

    uint16_t vertex(V3 p) {
        auto key = std::make_tuple(p.x, p.y, p.z);
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        RoomVertex v;
        v.x = int16_t(p.x - g.x);
        v.y = int16_t(p.y);
        v.z = int16_t(p.z - g.z);
        double d = std::sqrt(double(dot(sub(p, g.light), sub(p, g.light))));
        double k = 0.3 + 0.7 * std::max(0.0, 1.0 - d / g.lightRadius);
        shadeVertex(v, uint8_t(g.tint[0] * k), uint8_t(g.tint[1] * k), uint8_t(g.tint[2] * k));
        uint16_t i = uint16_t(layer.vertices.size());
        layer.vertices.push_back(v);
        index[key] = i;
        return i;
    }
    // Corners given in texture order TL, TR, BR, BL as seen from the viewer's side.
    void quad(V3 tl, V3 tr, V3 br, V3 bl, uint16_t rect, V3 toViewer, uint16_t flags = 0) {
        V3 p[4] = {tl, tr, br, bl};
        int corner[4] = {0, 1, 2, 3};
        // the diagonals give the quad's normal even when two corners coincide (a riser under a slope)
        V3 n = cross(sub(p[2], p[0]), sub(p[3], p[1]));
        if (dot(n, toViewer) >= 0) { // mirror: keep each point's texture corner
            std::swap(p[1], p[3]);
            std::swap(corner[1], corner[3]);
        }
        Face f;
        for (int k = 0; k < 4; ++k)
            f.v[k] = vertex(p[k]);
        f.texture = uint16_t(tex.mapped(rect, corner[0], corner[1], corner[2], corner[3]) | flags);
        layer.rectangles.push_back(f);
    }
    void tri(V3 a, V3 b, V3 c, int ca, int cb, int cc, uint16_t rect, V3 toViewer) {
        if (!facesViewer(a, b, c, toViewer)) {
            std::swap(b, c);
            std::swap(cb, cc);
        }
        Face f;
        f.v[0] = vertex(a);
        f.v[1] = vertex(b);
        f.v[2] = vertex(c);
        f.texture = tex.mapped(rect, ca, cb, cc, -1);
        layer.triangles.push_back(f);
    }
};

int texOr(int cellTex, int gridTex) { return cellTex >= 0 ? cellTex : gridTex; }

// Vertical face between heights top..bottom along the edge p -> q, split at every 1024 units
// when the edge is level so that textures keep their scale.
void wall(GeometryWriter &w, int px, int pz, int qx, int qz, int topP, int topQ, int botP, int botQ,
          uint16_t rect, V3 toViewer) {
    if (topP >= botP && topQ >= botQ) return;
    if (topP != topQ || botP != botQ) {
        w.quad({px, topP, pz}, {qx, topQ, qz}, {qx, botQ, qz}, {px, botP, pz}, rect, toViewer);
        return;
    }
    for (int y0 = topP; y0 < botP;) {
        int y1 = std::min(botP, (int)(std::floor(y0 / 1024.0) + 1) * 1024);
        int frac0 = ((y0 % 1024) + 1024) % 1024;
        uint16_t part = w.tex.slice(rect, frac0, frac0 + (y1 - y0));
        w.quad({px, y0, pz}, {qx, y0, qz}, {qx, y1, qz}, {px, y1, pz}, part, toViewer);
        y0 = y1;
    }
}

// The opening between a door sector on the ring and the room's interior, in room coordinates
// (x, z relative), normal pointing into the room.
Portal portalRecord(const Grid &g, int cx, int cz, const Cell &c) {
    Portal p;
    p.adjoiningRoom = uint16_t(c.portalRoom);
    int nx = cx == 0 ? 1 : (cx == g.numX - 1 ? -1 : 0);
    int nz = nx ? 0 : (cz == 0 ? 1 : -1);
    p.normal[0] = int16_t(nx);
    p.normal[2] = int16_t(nz);
    int x0 = cx * 1024, z0 = cz * 1024;
    int px = nx > 0 ? x0 + 1024 : x0, pz = nz > 0 ? z0 + 1024 : z0;
    int corners[4][3];
    for (int k = 0; k < 4; ++k) {
        bool top = k < 2, far = k == 1 || k == 2;
        int y = top ? c.ceiling : c.floor;
        if (nx)
            corners[k][0] = px, corners[k][2] = z0 + (far ? 1024 : 0);
        else
            corners[k][0] = x0 + (far ? 1024 : 0), corners[k][2] = pz;
        corners[k][1] = y;
    }
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            p.vertices[k * 3 + a] = int16_t(corners[k][a]);
    return p;
}

} // namespace

void Grid::open(int floor, int ceiling) {
    for (int cx = 1; cx + 1 < numX; ++cx)
        for (int cz = 1; cz + 1 < numZ; ++cz) {
            Cell &c = at(cx, cz);
            c.wall = false;
            c.floor = floor;
            c.ceiling = ceiling;
        }
}

uint16_t TexCache::quad(int page, int x, int y, int w, int h, uint16_t attribute) {
    auto key = std::make_tuple(page, x, y, w, h, int(attribute), -1);
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    uint16_t i = uint16_t(level.textureRects.size());
    level.textureRects.push_back(textureRegion(page, x, y, w, h, attribute));
    map[key] = i;
    regions[i] = Region{page, x, y, w, h, attribute};
    return i;
}

uint16_t TexCache::mapped(uint16_t rect, int c0, int c1, int c2, int c3) {
    if (c0 == 0 && c1 == 1 && c2 == 2 && c3 == 3) return rect;
    auto r = regions.find(rect);
    if (r == regions.end()) return rect;
    int code = c0 | c1 << 2 | c2 << 4 | ((c3 < 0 ? 0 : c3) << 6) | (c3 < 0 ? 256 : 0);
    const Region &g = r->second;
    auto key = std::make_tuple(g.page, g.x, g.y, g.w, g.h, int(g.attribute), code);
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    TextureRect full = textureRegion(g.page, g.x, g.y, g.w, g.h, g.attribute);
    TextureRect t = full;
    int src[4] = {c0, c1, c2, c3};
    for (int k = 0; k < 4; ++k)
        t.corners[k] = src[k] < 0 ? Corner{} : full.corners[src[k]];
    uint16_t i = uint16_t(level.textureRects.size());
    level.textureRects.push_back(t);
    map[key] = i;
    return i;
}

uint16_t TexCache::slice(uint16_t rect, int from, int to) {
    auto r = regions.find(rect);
    if (r == regions.end() || (from == 0 && to == 1024)) return rect;
    const Region g = r->second;
    int y0 = g.y + g.h * from / 1024, y1 = g.y + g.h * to / 1024;
    return quad(g.page, g.x, y0, g.w, std::max(1, y1 - y0), g.attribute);
}

void door(std::vector<Grid> &grids, int a, int ax, int az, int b) {
    Grid &A = grids[a];
    Grid &B = grids[b];
    int ix = ax == 0 ? 1 : (ax == A.numX - 1 ? ax - 1 : ax);
    int iz = az == 0 ? 1 : (az == A.numZ - 1 ? az - 1 : az);
    auto bCell = [&](int cx, int cz) -> Cell & {
        int wx = A.x + cx * 1024 + 512, wz = A.z + cz * 1024 + 512;
        return B.at((wx - B.x) / 1024, (wz - B.z) / 1024);
    };
    Cell &outer = A.at(ax, az);
    const Cell &beyond = bCell(ax, az);
    outer.wall = false;
    outer.portalRoom = b;
    outer.floor = beyond.floor;
    outer.ceiling = beyond.ceiling;
    outer.drawFloor = outer.drawCeiling = false;
    Cell &back = bCell(ix, iz);
    const Cell &inner = A.at(ix, iz);
    back.wall = false;
    back.portalRoom = a;
    back.floor = inner.floor;
    back.ceiling = inner.ceiling;
    back.drawFloor = back.drawCeiling = false;
}

void hole(std::vector<Grid> &grids, int a, int ax, int az, int b) {
    Grid &A = grids[a];
    Grid &B = grids[b];
    int wx = A.x + ax * 1024 + 512, wz = A.z + az * 1024 + 512;
    Cell &up = A.at(ax, az);
    up.roomBelow = uint8_t(b);
    up.drawFloor = false;
    Cell &down = B.at((wx - B.x) / 1024, (wz - B.z) / 1024);
    down.roomAbove = uint8_t(a);
    down.drawCeiling = false;
}

void buildRoom(LevelDesc &level, Room &room, const Grid &g, TexCache &tex) {
    room.x = g.x;
    room.z = g.z;
    room.numX = uint16_t(g.numX);
    room.numZ = uint16_t(g.numZ);
    room.sectors.assign(size_t(g.numX) * g.numZ, Sector{});
    RoomLayer main;
    GeometryWriter w{g, tex, main, {}};
    int yMin = 0, yMax = 0;
    bool any = false;
    for (int cx = 0; cx < g.numX; ++cx)
        for (int cz = 0; cz < g.numZ; ++cz) {
            const Cell &c = g.at(cx, cz);
            Sector &s = room.sectors[size_t(cx) * g.numZ + cz];
            if (c.wall) continue;
            s.floor = int8_t(c.floor / 256);
            s.ceiling = int8_t(c.ceiling / 256);
            s.roomBelow = c.roomBelow;
            s.roomAbove = c.roomAbove;
            FloorDataBuilder fd(level.floorData);
            if (c.portalRoom >= 0) fd.portal(uint16_t(c.portalRoom));
            if (c.slopeX || c.slopeZ) fd.floorSlope(c.slopeX, c.slopeZ);
            if (c.cornerCode) fd.corners(c.cornerCode, c.cornerWord);
            s.floorDataIndex = fd.finish();
            if (!any || c.ceiling < yMin) yMin = c.ceiling;
            if (!any || c.floor > yMax) yMax = c.floor;
            any = true;

            int x0 = g.x + cx * 1024, x1 = x0 + 1024, z0 = g.z + cz * 1024, z1 = z0 + 1024;
            int f[4];
            floorCorners(c, f);
            V3 c0{x0, f[0], z0}, c1{x0, f[1], z1}, c2{x1, f[2], z0}, c3{x1, f[3], z1};
            if (c.portalRoom >= 0) {
                room.portals.push_back(portalRecord(g, cx, cz, c));
                // The door sector belongs to the other room's floor; its corners only widen this
                // room's box so that a walker crossing the door is not pushed back.
                w.vertex(c0), w.vertex(c1), w.vertex(c2), w.vertex(c3);
                continue;
            }
            uint16_t floorRect = uint16_t(texOr(c.floorTex, g.floorTex));
            uint16_t ceilRect = uint16_t(texOr(c.ceilingTex, g.ceilingTex));
            uint16_t wallRect = uint16_t(texOr(c.wallTex, g.wallTex));
            V3 up{0, -1, 0}, down{0, 1, 0};
            // texture corners of the floor points: c0 TL, c1 TR, c3 BR, c2 BL
            if (c.drawFloor) {
                if (c.cornerCode == 8) {
                    w.tri(c0, c2, c3, 0, 3, 2, floorRect, up);
                    w.tri(c0, c3, c1, 0, 2, 1, floorRect, up);
                } else if (c.cornerCode == 7) {
                    w.tri(c0, c2, c1, 0, 3, 1, floorRect, up);
                    w.tri(c3, c1, c2, 2, 1, 3, floorRect, up);
                } else {
                    w.quad(c0, c1, c3, c2, floorRect, up);
                }
            }
            if (c.drawCeiling) {
                w.quad({x0, c.ceiling, z0}, {x0, c.ceiling, z1}, {x1, c.ceiling, z1}, {x1, c.ceiling, z0},
                       ceilRect, down);
            }
            // Four sides: edge points (p, q) with their floor corners, neighbour and its corners.
            struct Side {
                int dx, dz;
                int px, pz, qx, qz;
                int fp, fq; // my floor corner indices at p and q
                int np, nq; // the neighbour's corner indices at p and q
            };
            const Side sides[4] = {
                {-1, 0, x0, z0, x0, z1, 0, 1, 2, 3},
                {1, 0, x1, z0, x1, z1, 2, 3, 0, 1},
                {0, -1, x0, z0, x1, z0, 0, 2, 1, 3},
                {0, 1, x0, z1, x1, z1, 1, 3, 0, 2},
            };
            for (const Side &sd : sides) {
                V3 toViewer{-sd.dx, 0, -sd.dz};
                int nx = cx + sd.dx, nz = cz + sd.dz;
                bool solid = !inside(g, nx, nz) || g.at(nx, nz).wall;
                if (solid) {
                    wall(w, sd.px, sd.pz, sd.qx, sd.qz, c.ceiling, c.ceiling, f[sd.fp], f[sd.fq], wallRect,
                         toViewer);
                    continue;
                }
                const Cell &n = g.at(nx, nz);
                int nf[4];
                floorCorners(n, nf);
                // a higher floor next door shows a riser; a lower ceiling shows a lintel
                int tp = std::min(nf[sd.np], f[sd.fp]), tq = std::min(nf[sd.nq], f[sd.fq]);
                wall(w, sd.px, sd.pz, sd.qx, sd.qz, tp, tq, f[sd.fp], f[sd.fq], wallRect, toViewer);
                if (n.ceiling > c.ceiling)
                    wall(w, sd.px, sd.pz, sd.qx, sd.qz, c.ceiling, c.ceiling, n.ceiling, n.ceiling, wallRect,
                         toViewer);
            }
        }
    RoomLight light;
    light.x = g.light.x, light.y = g.light.y, light.z = g.light.z;
    light.r = g.tint[0], light.g = g.tint[1], light.b = g.tint[2];
    light.fade1 = light.fade2 = uint32_t(g.lightRadius);
    light.f[2] = float(g.lightRadius); // out radius
    room.lights.push_back(light);
    room.vertices = std::move(main.vertices);
    room.rectangles = std::move(main.rectangles);
    room.triangles = std::move(main.triangles);
    room.yBottom = yMax;
    room.yTop = yMin;
    room.trcColour = uint32_t(g.tint[0] / 4) | uint32_t(g.tint[1] / 4) << 8 | uint32_t(g.tint[2] / 4) << 16;
}

Mesh boxMesh(V3 mn, V3 mx, uint16_t texture, bool insideOut, uint16_t topLight, uint16_t bottomLight) {
    Mesh m;
    V3 p[8];
    for (int i = 0; i < 8; ++i) {
        p[i] = {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
        m.vertices.push_back({int16_t(p[i].x), int16_t(p[i].y), int16_t(p[i].z)});
        m.lights.push_back(int16_t((i & 2) ? bottomLight : topLight)); // y grows downwards
    }
    m.centre = {int16_t((mn.x + mx.x) / 2), int16_t((mn.y + mx.y) / 2), int16_t((mn.z + mx.z) / 2)};
    double dx = mx.x - mn.x, dy = mx.y - mn.y, dz = mx.z - mn.z;
    m.radius = int32_t(std::sqrt(dx * dx + dy * dy + dz * dz) / 2);
    // faces as (TL, TR, BR, BL) vertex indices with an outward direction
    struct F {
        int a, b, c, d;
        V3 out;
    };
    const F faces[6] = {
        {0, 1, 3, 2, {0, 0, -1}}, {5, 4, 6, 7, {0, 0, 1}},  {4, 0, 2, 6, {-1, 0, 0}},
        {1, 5, 7, 3, {1, 0, 0}},  {4, 5, 1, 0, {0, -1, 0}}, {2, 3, 7, 6, {0, 1, 0}},
    };
    for (const F &f : faces) {
        V3 toViewer = insideOut ? V3{-f.out.x, -f.out.y, -f.out.z} : f.out;
        int v[4] = {f.a, f.b, f.c, f.d};
        Face face;
        face.texture = texture;
        if (!facesViewer(p[v[0]], p[v[1]], p[v[2]], toViewer)) std::swap(v[1], v[3]);
        for (int k = 0; k < 4; ++k)
            face.v[k] = uint16_t(v[k]);
        m.texturedRects.push_back(face);
    }
    return m;
}

} // namespace levelgen
