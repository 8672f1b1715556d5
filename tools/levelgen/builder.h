// Builds room geometry, sectors and floor data from a grid of cells (heights, slopes,
// triangulated corners, doors and holes), and box meshes, for the ready-made levels.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "levelgen/levelgen.h"

namespace levelgen {

struct V3 {
    int x = 0, y = 0, z = 0;
};

// One sector of a grid. Heights are world y (down is positive), multiples of 256.
struct Cell {
    bool wall = true;
    int floor = 0, ceiling = -2048;
    int8_t slopeX = 0, slopeZ = 0; // floor slope steps (floor data code 2)
    int cornerCode = 0;            // 7 (split 0) or 8 (split 1): triangulated floor
    uint16_t cornerWord = 0;
    int portalRoom = -1; // door: floor data code 1
    uint8_t roomBelow = 255, roomAbove = 255;
    bool drawFloor = true, drawCeiling = true;
    int floorTex = -1, ceilingTex = -1, wallTex = -1; // -1: the grid's defaults
};

struct Grid {
    int x = 0, z = 0; // world position of the grid corner
    int numX = 1, numZ = 1;
    std::vector<Cell> cells; // index x * numZ + z, as the sectors
    int floorTex = 0, ceilingTex = 0, wallTex = 0;
    V3 light{0, -1024, 0};
    int lightRadius = 8192;
    uint8_t tint[3] = {255, 255, 255};

    Grid(int wx, int wz, int nx, int nz) : x(wx), z(wz), numX(nx), numZ(nz), cells(size_t(nx) * nz) {}
    Cell &at(int cx, int cz) { return cells[size_t(cx) * numZ + cz]; }
    const Cell &at(int cx, int cz) const { return cells[size_t(cx) * numZ + cz]; }
    // Opens the interior (all but the outer ring) with one floor and ceiling.
    void open(int floor, int ceiling);
};

// Texture rectangles of the ready-made levels, shared by faces that use the same region.
struct TexCache {
    struct Region {
        int page, x, y, w, h;
        uint16_t attribute;
    };
    LevelDesc &level;
    std::map<std::tuple<int, int, int, int, int, int, int>, uint16_t> map;
    std::map<uint16_t, Region> regions; // quad rect index -> its region
    explicit TexCache(LevelDesc &l) : level(l) {}
    uint16_t quad(int page, int x, int y, int w, int h, uint16_t attribute = 0);
    // The same region with face corner k taking region corner ck (0..3 = TL, TR, BR, BL;
    // c3 = -1 for a triangle).
    uint16_t mapped(uint16_t rect, int c0, int c1, int c2, int c3);
    // The horizontal band from/1024 .. to/1024 of the region (a wall part shorter than 1024).
    uint16_t slice(uint16_t rect, int from, int to);
};

// Two grids joined by a door: grid a's ring cell (ax, az) leads into grid b, and b's ring cell
// over a's neighbouring interior cell leads back.
void door(std::vector<Grid> &grids, int a, int ax, int az, int b);
// A hole in grid a's floor at (ax, az) above grid b (which gets its ceiling opened there).
void hole(std::vector<Grid> &grids, int a, int ax, int az, int b);

// Fills a room (geometry, sectors, floor data) from its grid. Cell and grid textures are
// TextureRect indices made by the TexCache (triangles reuse their regions).
void buildRoom(LevelDesc &level, Room &room, const Grid &grid, TexCache &tex);

// Box mesh with outward faces, one texture, vertex lights shading from light (top) to dark.
Mesh boxMesh(V3 min, V3 max, uint16_t texture, bool insideOut = false, uint16_t topLight = 0x6318,
             uint16_t bottomLight = 0x4210);

} // namespace levelgen
