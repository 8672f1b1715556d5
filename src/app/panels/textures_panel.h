// The window "Textures" (F3): every texture page of the level in a grid of a size the user picks,
// one page zoomed by a click, and under the pointer the page, the texel and the object-texture
// rectangles that use it, outlined; the program's own textures (fonts, HUD pictures) on a second
// tab. The geometry of rectangles on a page is a model without Dear ImGui or GL.
#pragma once

#include "app/panels/panel_frame.h"

#include <cstdint>
#include <string>
#include <vector>

struct Atlas;
struct Engine;
struct Level;
struct TextureRect;
struct TextureSlotTable;

// A rectangle's corners in texels of its page (0 .. 256 across); three for a triangle.
struct PageQuad {
    int page = -1;
    int corners = 0;
    float x[4] = {}, y[4] = {};
};
// The rectangle's place on its page, from its atlas coordinates (16 x 8 pages of 256 texels).
PageQuad pageQuadOf(const TextureRect &rect);
// Whether the texel (tx, ty) of `page` lies in the quad (edges included).
bool quadCoversTexel(const PageQuad &quad, int page, int tx, int ty);
// The indices of the level's object textures that use the texel, in table order, at most `limit`
// (the count of all of them goes to `total`). The caller holds the tables.
std::vector<int32_t> textureRectsAt(const Level &level, int page, int tx, int ty, size_t limit,
                                    size_t &total);

// The pages the window can show: those of the level that are in the atlas.
int shownPageCount(const Level &level, const Atlas *atlas);

struct TexturesPanel {
    bool open = false;
    int size = 128;                        // a grid cell's width in pixels, 64 .. 512
    int zoomPage = -1;                     // the page shown alone; -1: the grid
    int32_t foundRect = -1;                // a rectangle the explorer's search asked for, outlined
    int selectTab = -1;                    // a tab to bring forward in the next frame
    const Atlas *atlas = nullptr;          // where the level's pages are (set by whoever opens it)
    const Engine *engine = nullptr;        // the fonts
    const TextureSlotTable *hud = nullptr; // the HUD pictures; null: not known
    std::string readout;                   // what the pointer was over in the last frame
    PanelRect rect;
    struct Look {
        bool open = false;
        int size = 0, zoom = -1, found = -1, tab = 0;
        int page = -1, tx = -1, ty = -1; // the texel under the pointer
        float scroll = 0;
        bool operator==(const Look &) const = default;
    };
    Look lastLook;
};

void toggleTexturesPanel(TexturesPanel &panel);
// Opens the window on the rectangle's page with the rectangle outlined. The caller holds the tables.
void showTextureRect(TexturesPanel &panel, const Level &level, int32_t rect);
// The window's frame inside the panels' frame (`level` null: a load holds the tables). True when
// what it shows changed.
bool buildTexturesPanel(TexturesPanel &panel, const Level *level);
