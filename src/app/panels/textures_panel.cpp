// The texture browser: page geometry of the object textures, the page grid and zoom, the read-out
// under the pointer and the tab of the program's own textures.
#include "app/panels/textures_panel.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "level/level.h"
#include "render/atlas.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {
// The atlas's layout: 16 columns by 8 rows of 256 x 256 pages.
constexpr int kPageTexels = 256, kAtlasColumns = 16, kAtlasRows = 8;

// A corner's place in the atlas's texel grid, taken to its page.
float pageTexel(float atlasCoordinate, int cells, int cell) {
    // Scaling by the number of cells makes a page one unit wide, and taking the cell off leaves
    // the fraction within the page: u = 0.15625 in column 2 of 16 gives 2.5 - 2 = 0.5, texel 128.
    return (atlasCoordinate * static_cast<float>(cells) - static_cast<float>(cell)) * kPageTexels;
}

// Which side of the edge a-b the point lies on (the cross product's sign).
float side(float ax, float ay, float bx, float by, float px, float py) {
    // Zero means the point is on the edge's line. For the edge (0, 0)-(64, 0), the point (10, 5)
    // gives 320 and (10, -5) gives -320.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}
} // namespace

PageQuad pageQuadOf(const TextureRect &rect) {
    PageQuad quad;
    // The low byte of `tile` is the page; the higher bits are dropped. Page 37 sits in column 37 %
    // 16 = 5, row 37 / 16 = 2.
    quad.page = rect.tile & 0xFF;
    const int column = quad.page % kAtlasColumns, row = quad.page / kAtlasColumns;
    // A triangle's record leaves its fourth corner all zero.
    const TextureCorner &last = rect.corners[3];
    const bool triangle =
        last.xCoordinate == 0 && last.xPixel == 0 && last.yCoordinate == 0 && last.yPixel == 0;
    // For a triangle x[3] and y[3] keep their zeros, so loops over the quad must stop at
    // `corners`.
    quad.corners = triangle ? 3 : 4;
    for (int i = 0; i < quad.corners; ++i) {
        quad.x[i] = pageTexel(rect.corners[i].u, kAtlasColumns, column);
        quad.y[i] = pageTexel(rect.corners[i].v, kAtlasRows, row);
    }
    return quad;
}

bool quadCoversTexel(const PageQuad &quad, int page, int tx, int ty) {
    if (quad.page != page || quad.corners < 3) return false;
    // The texel's square overlaps the polygon's bounds and its centre is inside the polygon, or
    // the polygon is thinner than a texel (a line or a point on the page) and touches the square.
    float minX = quad.x[0], maxX = quad.x[0], minY = quad.y[0], maxY = quad.y[0];
    for (int i = 1; i < quad.corners; ++i) {
        minX = std::min(minX, quad.x[i]), maxX = std::max(maxX, quad.x[i]);
        minY = std::min(minY, quad.y[i]), maxY = std::max(maxY, quad.y[i]);
    }
    const float x0 = static_cast<float>(tx), y0 = static_cast<float>(ty);
    if (maxX < x0 || minX > x0 + 1 || maxY < y0 || minY > y0 + 1) return false;
    // Tested before the centre, which a sliver can miss: a strip from x = 10.0 to 10.3 does not
    // hold 10.5, yet it touches texel 10.
    if (maxX - minX < 1 || maxY - minY < 1) return true;
    const float px = x0 + 0.5f, py = y0 + 0.5f;
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < quad.corners; ++i) {
        const int j = (i + 1) % quad.corners;
        const float s = side(quad.x[i], quad.y[i], quad.x[j], quad.y[j], px, py);
        anyPositive |= s > 0, anyNegative |= s < 0;
    }
    // Inside a convex polygon the signs agree, whichever way its corners run; a zero, on the edge,
    // spoils neither. For the square 0 .. 64 and the centre (64.5, 10.5) of texel (64, 10), the
    // edge along y = 0 gives 672 and the one along x = 64 gives -32, so the texel is outside.
    return !(anyPositive && anyNegative);
}

std::vector<int32_t> textureRectsAt(const Level &level, int page, int tx, int ty, size_t limit,
                                    size_t &total) {
    std::vector<int32_t> found;
    total = 0;
    for (int32_t i = 0; i < level.textureRects.count(); ++i) {
        if (!quadCoversTexel(pageQuadOf(level.textureRects[i]), page, tx, ty)) continue;
        if (found.size() < limit) found.push_back(i);
        // Counted past `limit` too, so the whole table is walked and hoverText can tell how many
        // more there are.
        ++total;
    }
    return found;
}

int shownPageCount(const Level &level, const Atlas *atlas) {
    if (!atlas || atlas->texture == 0) return 0;
    // The smallest of three bounds: a level of 40 pages with 25 uploaded shows 25, and the 16 x 8
    // grid caps it at 128. A count above zero also means that `atlas` is set, which pageImage
    // relies on.
    return std::min({level.texturePages.count(), atlas->pagesUploaded, kAtlasColumns * kAtlasRows});
}

void toggleTexturesPanel(TexturesPanel &panel) { panel.open = !panel.open; }

void showTextureRect(TexturesPanel &panel, const Level &level, int32_t rect) {
    // An index outside the table changes nothing: the window does not open and an earlier outline
    // stays.
    if (!level.textureRects.inRange(rect)) return;
    panel.open = true;
    panel.foundRect = rect;
    panel.zoomPage = pageQuadOf(level.textureRects[rect]).page;
    // A request for the first tab, held until buildTexturesPanel has built the tab bar and sets it
    // back to -1.
    panel.selectTab = 0;
}

namespace {
const ImU32 kHoverOutline = IM_COL32(255, 220, 60, 255), kFoundOutline = IM_COL32(80, 255, 120, 255);

// The OpenGL2 back end takes the GL name itself as the texture id; intptr_t brings it to pointer
// size before the cast.
ImTextureID textureId(uint32_t name) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name)); }

// The rectangle's outline over the page drawn at `origin` with `scale` pixels per texel.
void outline(const PageQuad &quad, ImVec2 origin, float scale, ImU32 colour) {
    ImVec2 points[4];
    for (int i = 0; i < quad.corners; ++i)
        points[i] = ImVec2(origin.x + quad.x[i] * scale, origin.y + quad.y[i] * scale);
    ImGui::GetWindowDrawList()->AddPolyline(points, quad.corners, colour, ImDrawFlags_Closed, 2.0f);
}

// What the pointer is over, gathered while the pages are drawn and shown above them next frame.
struct Hover {
    int page = -1, tx = -1, ty = -1;
    std::vector<int32_t> rects;
    size_t total = 0;
};

// One page as an image of `pixels` square; true when it was clicked.
bool pageImage(const TexturesPanel &panel, const Level &level, int page, float pixels, Hover &hover) {
    const int column = page % kAtlasColumns, row = page / kAtlasColumns;
    const ImVec2 uv0(static_cast<float>(column) / kAtlasColumns, static_cast<float>(row) / kAtlasRows);
    const ImVec2 uv1(uv0.x + 1.0f / kAtlasColumns, uv0.y + 1.0f / kAtlasRows);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The pages share one atlas texture, so the page number is what keeps their buttons' ids
    // apart.
    ImGui::PushID(page);
    // No frame padding (the last 0): the image starts exactly at `origin`, which the texel
    // arithmetic below counts on.
    const bool clicked =
        ImGui::ImageButton(textureId(panel.atlas->texture), ImVec2(pixels, pixels), uv0, uv1, 0);
    ImGui::PopID();
    const float scale = pixels / kPageTexels;
    if (ImGui::IsItemHovered()) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        hover.page = page;
        // At 128 pixels a page the scale is 0.5, so 50 pixels from the left is texel 100. The
        // clamp keeps a pointer on the far border at 255 rather than 256.
        hover.tx = std::clamp(static_cast<int>((mouse.x - origin.x) / scale), 0, kPageTexels - 1);
        hover.ty = std::clamp(static_cast<int>((mouse.y - origin.y) / scale), 0, kPageTexels - 1);
        hover.rects = textureRectsAt(level, page, hover.tx, hover.ty, 64, hover.total);
        for (int32_t r : hover.rects)
            outline(pageQuadOf(level.textureRects[r]), origin, scale, kHoverOutline);
    }
    if (level.textureRects.inRange(panel.foundRect)) {
        const PageQuad found = pageQuadOf(level.textureRects[panel.foundRect]);
        if (found.page == page) outline(found, origin, scale, kFoundOutline);
    }
    return clicked;
}

std::string hoverText(const Hover &h) {
    if (h.page < 0) return "Point at a page: its texel and the object textures that use it.";
    std::string text = "Page " + std::to_string(h.page) + "  texel " + std::to_string(h.tx) + ", " +
                       std::to_string(h.ty) + "  object textures: ";
    if (h.rects.empty()) return text + "none";
    for (size_t i = 0; i < h.rects.size() && i < 12; ++i)
        text += (i ? ", " : "") + std::to_string(h.rects[i]);
    // Taken from `total`, as `rects` stops at 64: with 90 matches, 12 are listed and 78 are
    // "more".
    if (h.total > 12) text += " and " + std::to_string(h.total - 12) + " more";
    return text;
}

void levelTab(TexturesPanel &panel, const Level *level, TexturesPanel::Look &look) {
    const int pages = level ? shownPageCount(*level, panel.atlas) : 0;
    if (panel.readout.empty()) panel.readout = hoverText(Hover{});
    if (pages == 0) {
        ImGui::TextUnformatted(level ? "No texture pages in the atlas yet." : "No level");
        return;
    }
    // The page may come from a search or from an earlier level with more pages; one past the last
    // shown page falls back to the grid.
    if (panel.zoomPage >= pages) panel.zoomPage = -1;
    if (panel.zoomPage < 0) {
        ImGui::SetNextItemWidth(160);
        ImGui::SliderInt("Size", &panel.size, 64, 512, "%d px", ImGuiSliderFlags_AlwaysClamp);
        ImGui::SameLine(0, 16);
        ImGui::Text("%d pages; a click shows one", pages);
    } else {
        if (ImGui::Button("All pages")) panel.zoomPage = -1;
        ImGui::SameLine(0, 16);
        ImGui::Text("Page %d (pages 0 to %d)", panel.zoomPage, pages - 1);
    }
    if (level->textureRects.inRange(panel.foundRect)) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(0.3f, 1, 0.5f, 1), "  object texture %d outlined", panel.foundRect);
    }
    ImGui::TextWrapped("%s", panel.readout.c_str()); // the last frame's: the pages come below it
    Hover hover;
    if (ImGui::BeginChild("##pages", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar)) {
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        if (panel.zoomPage >= 0) {
            const ImVec2 room = ImGui::GetContentRegionAvail();
            // Square, in whole pixels and at least one pixel a texel; when the room is smaller,
            // the child window scrolls.
            const float pixels = std::max(256.0f, std::floor(std::min(room.x, room.y)));
            pageImage(panel, *level, panel.zoomPage, pixels, hover);
        } else {
            const float cell = static_cast<float>(panel.size);
            // n cells need only n - 1 gaps, hence the spacing added to the width: 700 wide with
            // cells of 128 and gaps of 8 gives 708 / 136, so 5 columns. At least 1, as `page %
            // columns` divides by it.
            const int columns = std::max(
                1, static_cast<int>((ImGui::GetContentRegionAvail().x + spacing) / (cell + spacing)));
            for (int page = 0; page < pages; ++page) {
                if (page % columns != 0) ImGui::SameLine();
                // The group makes image and caption one item, so SameLine puts the next page
                // beside both.
                ImGui::BeginGroup();
                // The remaining pages of the grid are still drawn; the chosen one stands alone
                // from the next frame.
                if (pageImage(panel, *level, page, cell, hover)) panel.zoomPage = page;
                ImGui::Text("Page %d", page);
                ImGui::EndGroup();
            }
        }
        look.scroll = ImGui::GetScrollY();
    }
    ImGui::EndChild();
    panel.readout = hoverText(hover);
    // Part of the look, so moving to another texel counts as a change; its read-out is first
    // visible in the frame after this one.
    look.page = hover.page, look.tx = hover.tx, look.ty = hover.ty;
}

// A texture's own size in texels (its first level).
ImVec2 textureSize(uint32_t name) {
    GLint width = 0, height = 0, last = 0;
    // The binding is put back below, so asking for the size leaves the GL state as it was found.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    return ImVec2(static_cast<float>(std::clamp(width, 1, 1024)),
                  static_cast<float>(std::clamp(height, 1, 1024)));
}

// The program's textures hold their rows bottom up, as the view draws them: shown upright, at
// their own size, each in a frame that shows its extent.
void engineImage(uint32_t name, float width, float height) {
    ImGui::Image(textureId(name), ImVec2(width, height), ImVec2(0, 1), ImVec2(1, 0), ImVec4(1, 1, 1, 1),
                 ImVec4(0.5f, 0.5f, 0.5f, 1));
}

void engineTab(const TexturesPanel &panel) {
    if (panel.engine)
        for (const FontAtlas &font : panel.engine->fonts) {
            if (font.texture == 0) continue;
            ImGui::Text("Font %s, %d points (%d x %d)",
                        font.face.empty() ? font.asked.c_str() : font.face.c_str(), font.points, kAtlasSize,
                        kAtlasSize);
            engineImage(font.texture, kAtlasSize, kAtlasSize);
        }
    static const char *const kHudNames[] = {"FloppyDisk1",    "spiral2",        "MouseKeyboard1",
                                            "MouseKeyboard2", "MouseKeyboard3", "MouseKeyboard4",
                                            "MouseKeyboard5", "MouseKeyboard6"};
    if (!panel.hud) {
        ImGui::TextDisabled("The HUD pictures are not known to this window.");
        return;
    }
    // Slot 2 goes with kHudNames[0] and slot 9 with kHudNames[7]: the loop's bounds and the list
    // must change together.
    for (uint32_t slot = 2; slot <= 9; ++slot) {
        const bool loaded = panel.hud->loaded[slot] != 0;
        ImGui::Text("HUD slot %u: %s.dds%s", slot, kHudNames[slot - 2],
                    loaded ? "" : " (not in the archive)");
        if (loaded) {
            const ImVec2 size = textureSize(panel.hud->names[slot]);
            engineImage(panel.hud->names[slot], size.x, size.y);
        }
    }
}
} // namespace

bool buildTexturesPanel(TexturesPanel &panel, const Level *level) {
    panel.rect.shown = false;
    TexturesPanel::Look look;
    if (panel.open) {
        const ImGuiIO &io = ImGui::GetIO();
        // Leaves a margin in a small window: 640 x 480 gives 600 x 410, while 1280 x 720 gives the
        // full 700 x 560.
        const ImVec2 size(std::min(700.0f, io.DisplaySize.x - 40), std::min(560.0f, io.DisplaySize.y - 70));
        ImGui::SetNextWindowPos(ImVec2(20, 40), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSizeConstraints(ImVec2(300, 200), ImVec2(FLT_MAX, FLT_MAX));
        keepNextWindowInside("Textures", 300, 200);
        ImGui::SetNextWindowBgAlpha(1.0f); // opaque: a software renderer pays for every blend
        if (ImGui::Begin("Textures", &panel.open, ImGuiWindowFlags_NoCollapse) &&
            ImGui::BeginTabBar("##tabs")) {
            const char *names[] = {"Level", "Program"};
            for (int tab = 0; tab < 2; ++tab) {
                const ImGuiTabItemFlags flags = panel.selectTab == tab ? ImGuiTabItemFlags_SetSelected : 0;
                if (!ImGui::BeginTabItem(names[tab], nullptr, flags)) continue;
                look.tab = tab;
                if (tab == 0)
                    levelTab(panel, level, look);
                else if (ImGui::BeginChild("##program")) // scrolls below the tabs
                    engineTab(panel);
                // BeginChild ran for this tab whatever it returned, and it needs its EndChild
                // either way.
                if (tab == 1) ImGui::EndChild();
                ImGui::EndTabItem();
            }
            // One request, one use: left set, it would pull the tab forward again in every frame
            // and the user could not change tabs.
            panel.selectTab = -1;
            ImGui::EndTabBar();
        }
        panel.rect = currentWindowRect();
        ImGui::End();
    }
    // Read after Begin, which clears `open` when the close button is pressed, so closing counts as
    // a change at once.
    look.open = panel.open;
    look.size = panel.size, look.zoom = panel.zoomPage, look.found = panel.foundRect;
    return lookChanged(panel.lastLook, look);
}
