// The level explorer window: its tabs, their tables (rebuilt when the level or an item changes,
// never every frame), the go-to, the selection kept in step with the edit mode, the flip-map
// switch, the walking read-out, and its place in the ini file.
#include "app/panels/level_explorer.h"

#include "app/cli/snapshot.h"
#include "app/main_window.h"
#include "app/shell_settings.h"
#include "engine/engine.h"
#include "level/level_guard.h"
#include "render/object_type_names.h"
#include "sim/animation.h"
#include "sim/camera.h"
#include "sim/collision.h"
#include "sim/sim_state.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// ---- Item type names ------------------------------------------------------------------------
// Object ids have names in fourth-generation levels only ("Type N" elsewhere), as the labels do.
const char *fourthGenerationTypeName(int32_t id) { return objectTypeName(id); }
const char *noTypeName(int32_t) { return nullptr; }
using TypeNameFn = const char *(*)(int32_t);
TypeNameFn itemTypeNames(const Level &level) {
    return level.generation == 4 ? fourthGenerationTypeName : noTypeName;
}

enum Tab { kRooms, kItems, kStatics, kFloorData, kTabCount };
const char *const kTabNames[kTabCount] = {"Rooms", "Items", "Statics", "Floor data"};

struct TabState {
    ExplorerTable table;
    char search[128] = {};
    int32_t scrollTo = -1; // shown position to bring into view in the next frame
    int32_t clicked = -1;  // the row clicked last (rooms and sectors have no edit selection)
    float scrollY = 0;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = false;
};

// Enough to see that the tables were emptied and filled again, or grew.
struct LevelKey {
    const void *rooms = nullptr, *roomsTRC = nullptr, *items = nullptr, *floorData = nullptr;
    int32_t roomCount = -1, roomTRCCount = -1, itemCount = -1, floorDataCount = -1;
    uint32_t version = 0;
    int32_t generation = 0;
    bool operator==(const LevelKey &) const = default;
};

// What an item row shows that the walk, the animation or a drag can change.
struct ItemLook {
    Vec4 position;
    float angle = 0;
    int32_t animation = 0;
    int16_t room = 0;
    bool operator==(const ItemLook &o) const {
        return position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
               angle == o.angle && animation == o.animation && room == o.room;
    }
};

// What the window showed in the last frame; a change asks for the next frames to be drawn.
struct Look {
    bool open = false, ready = false, flipped = false;
    int tab = 0;
    ImGuiID hovered = 0, active = 0;
    size_t search = 0, footer = 0;
    size_t shown[kTabCount] = {};
    float scroll[kTabCount] = {};
    int32_t selectedItem = -1, selectedStatic = -1;
    bool operator==(const Look &) const = default;
};

bool g_open = false;
int g_tab = kRooms;
int g_restoreTab = -1; // the tab read from the ini file, selected in the first frame
TabState g_tabs[kTabCount];
LevelKey g_key;
std::vector<ItemLook> g_itemLooks;
size_t g_staticsHash = 0;
int32_t g_seenItem = -1, g_seenStatic = -1, g_seenStaticRoom = -1;
Rect g_rect;
Look g_lastLook;
// A go-to made while walking: the follow camera still aims at the character until the blend
// has run down, so the goal is held against it until then.
bool g_goalHeld = false;
CameraGoal g_goal;

const ImVec4 kInvalidColour(1.0f, 0.35f, 0.3f, 1.0f);

size_t hashText(const char *text) { return std::hash<std::string_view>()(text); }

LevelKey keyOf(const Level &level) {
    LevelKey k;
    k.rooms = level.rooms.data(), k.roomsTRC = level.roomsTRC.data(), k.items = level.items.data();
    k.floorData = level.floorData.data();
    k.roomCount = level.rooms.count(), k.roomTRCCount = level.roomsTRC.count();
    k.itemCount = level.items.count(), k.floorDataCount = level.floorData.count();
    k.version = level.version, k.generation = level.generation;
    return k;
}

ItemLook lookOf(const Item &item) {
    return ItemLook{item.position, item.angleDegrees, item.currentAnimation, item.room};
}

size_t staticsHash(const Level &level) {
    size_t h = 1469598103934665603ull;
    auto mix = [&h](long long v) { h = (h ^ static_cast<size_t>(v)) * 1099511628211ull; };
    auto add = [&](const DynArray<RoomStatic> &statics) {
        mix(statics.count());
        for (const RoomStatic &s : statics)
            mix(s.x), mix(s.y), mix(s.z), mix(s.rotation), mix(s.meshId);
    };
    for (const Room &room : level.rooms)
        add(room.statics);
    for (const RoomTRC &room : level.roomsTRC)
        add(room.statics);
    return h;
}

void refilter(int tab) { filterTable(g_tabs[tab].table, g_tabs[tab].search); }

// Rows follow the level: all of them after a load, an item's row when it moved or animated,
// the statics when one was dragged or added.
void refreshRows(const Level &level) {
    const LevelKey key = keyOf(level);
    if (!(key == g_key)) {
        g_key = key;
        buildRoomRows(level, g_tabs[kRooms].table);
        buildItemRows(level, itemTypeNames(level), g_tabs[kItems].table);
        buildTriggerRows(level, g_tabs[kFloorData].table);
        g_itemLooks.resize(static_cast<size_t>(level.items.count()));
        for (int32_t i = 0; i < level.items.count(); ++i)
            g_itemLooks[static_cast<size_t>(i)] = lookOf(level.items[i]);
        g_staticsHash = ~staticsHash(level); // forces the statics below
        for (int tab = 0; tab < kTabCount; ++tab)
            g_tabs[tab].clicked = -1;
        refilter(kRooms), refilter(kItems), refilter(kFloorData);
    }
    bool itemsChanged = false;
    for (int32_t i = 0; i < level.items.count(); ++i) {
        const ItemLook now = lookOf(level.items[i]);
        if (now == g_itemLooks[static_cast<size_t>(i)]) continue;
        g_itemLooks[static_cast<size_t>(i)] = now;
        buildItemRow(level, itemTypeNames(level), i, g_tabs[kItems].table.rows[static_cast<size_t>(i)]);
        itemsChanged = true;
    }
    if (itemsChanged) {
        // Sorted by index the order stands; another column may order the changed rows anew.
        ExplorerTable &t = g_tabs[kItems].table;
        if (t.sortColumn > 0) sortTable(t, t.sortColumn, t.ascending);
        refilter(kItems);
    }
    const size_t statics = staticsHash(level);
    if (statics != g_staticsHash) {
        g_staticsHash = statics;
        buildStaticRows(level, g_tabs[kStatics].table);
        refilter(kStatics);
    }
}

int32_t rowOfThing(const ExplorerTable &table, ExplorerThing thing, int32_t index, int32_t room) {
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const ExplorerRow &r = table.rows[i];
        if (r.thing == thing && r.index == index && (thing != ExplorerThing::Static || r.room == room))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A pick in the view (or a go-to) changed the edit selection: its row comes into view.
void followSelection(const EditState &e) {
    if (e.selectedItem == g_seenItem && e.selectedStatic == g_seenStatic &&
        e.selectedStaticRoom == g_seenStaticRoom)
        return;
    g_seenItem = e.selectedItem, g_seenStatic = e.selectedStatic, g_seenStaticRoom = e.selectedStaticRoom;
    int tab = -1;
    int32_t row = -1;
    if (e.selectedItem >= 0) {
        tab = kItems, row = rowOfThing(g_tabs[kItems].table, ExplorerThing::Item, e.selectedItem, -1);
    } else if (e.selectedStatic >= 0) {
        tab = kStatics;
        row =
            rowOfThing(g_tabs[kStatics].table, ExplorerThing::Static, e.selectedStatic, e.selectedStaticRoom);
    }
    if (tab < 0 || row < 0) return;
    g_restoreTab = tab;
    g_tabs[tab].scrollTo = shownPosition(g_tabs[tab].table, row);
}

bool rowSelected(const EditState &e, int tab, const ExplorerRow &row, int32_t rowIndex) {
    if (row.thing == ExplorerThing::Item) return e.selectedItem == row.index;
    if (row.thing == ExplorerThing::Static)
        return e.selectedItem < 0 && e.selectedStatic == row.index && e.selectedStaticRoom == row.room;
    return g_tabs[tab].clicked == rowIndex;
}

void drawTable(Level &level, SimState &sim, Camera &camera, int tab, float height) {
    TabState &state = g_tabs[tab];
    ExplorerTable &table = state.table;
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::InputTextWithHint("##search", "Search: numbers, names, \"trigger\"...", state.search,
                                 sizeof state.search))
        refilter(tab);
    const int columns = static_cast<int>(table.columns.size());
    if (columns == 0) return;
    const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_ScrollX | ImGuiTableFlags_BordersOuter |
                                  ImGuiTableFlags_BordersV | ImGuiTableFlags_Resizable |
                                  ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("##rows", columns, flags, ImVec2(0, height))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    for (int c = 0; c < columns; ++c)
        ImGui::TableSetupColumn(table.columns[static_cast<size_t>(c)].c_str(),
                                c == 0 ? ImGuiTableColumnFlags_DefaultSort : ImGuiTableColumnFlags_None);
    ImGui::TableHeadersRow();
    if (ImGuiTableSortSpecs *specs = ImGui::TableGetSortSpecs(); specs && specs->SpecsDirty) {
        if (specs->SpecsCount > 0)
            sortTable(table, specs->Specs[0].ColumnIndex,
                      specs->Specs[0].SortDirection != ImGuiSortDirection_Descending);
        else
            sortTable(table, -1, true);
        refilter(tab);
        specs->SpecsDirty = false;
    }
    ImGuiListClipper clipper;
    const int count = static_cast<int>(table.shown.size());
    clipper.Begin(count);
    const int32_t scrollTo = state.scrollTo < count ? state.scrollTo : -1;
    if (scrollTo >= 0) clipper.ForceDisplayRangeByIndices(scrollTo, scrollTo + 1);
    const ExplorerRow *clicked = nullptr;
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const int32_t rowIndex = table.shown[static_cast<size_t>(i)];
            const ExplorerRow &row = table.rows[static_cast<size_t>(rowIndex)];
            ImGui::TableNextRow();
            ImGui::PushID(rowIndex);
            for (int c = 0; c < columns && c < static_cast<int>(row.cells.size()); ++c) {
                ImGui::TableSetColumnIndex(c);
                const ExplorerCell &cell = row.cells[static_cast<size_t>(c)];
                if (cell.invalid) ImGui::PushStyleColor(ImGuiCol_Text, kInvalidColour);
                if (c == 0) {
                    if (ImGui::Selectable(cell.text.c_str(), rowSelected(sim.edit, tab, row, rowIndex),
                                          ImGuiSelectableFlags_SpanAllColumns))
                        clicked = &row, state.clicked = rowIndex;
                } else {
                    ImGui::TextUnformatted(cell.text.c_str());
                }
                if (cell.invalid) ImGui::PopStyleColor();
            }
            if (i == scrollTo) ImGui::SetScrollHereY(0.5f);
            ImGui::PopID();
        }
    }
    if (scrollTo >= 0) state.scrollTo = -1;
    state.scrollY = ImGui::GetScrollY();
    ImGui::EndTable();
    if (clicked) {
        // The go-to changes the selection itself: the row is already in view.
        goToRow(level, sim, camera, *clicked);
        g_seenItem = sim.edit.selectedItem, g_seenStatic = sim.edit.selectedStatic;
        g_seenStaticRoom = sim.edit.selectedStaticRoom;
    }
}

// The sector under the character while walking, else under the free camera.
SectorSpot currentSpot(const Level &level, const SimState &sim, const Camera &camera, bool &walking) {
    const int32_t character = findItemIndex(level, 0);
    walking = sim.walkMode > 0.0001f && character >= 0;
    if (walking) {
        const Item &c = level.items[character];
        return sectorSpotAt(level, c.room, c.position);
    }
    const uint32_t room = findRoomAt(level, camera.position);
    return sectorSpotAt(level, room == noRoom ? -1 : static_cast<int32_t>(room), camera.position);
}

void drawFloorDataTab(Level &level, SimState &sim, Camera &camera, float height) {
    bool walking = false;
    const SectorSpot spot = currentSpot(level, sim, camera, walking);
    const char *under = walking ? "the character" : "the camera";
    if (spot.room < 0) {
        ImGui::Text("No room under %s", under);
    } else if (!spot.roomValid) {
        ImGui::Text("Under %s: room", under);
        ImGui::SameLine();
        ImGui::TextColored(kInvalidColour, "%d!", spot.room);
    } else if (spot.sector < 0) {
        ImGui::Text("Under %s: room %d, sector %d, %d (off the grid)", under, spot.room, spot.x, spot.z);
    } else {
        ImGui::Text("Under %s: room %d, sector %d (%d, %d), floor data", under, spot.room, spot.sector,
                    spot.x, spot.z);
        ImGui::SameLine();
        if (spot.floorDataValid)
            ImGui::Text("%d", spot.floorDataIndex);
        else
            ImGui::TextColored(kInvalidColour, "%d!", spot.floorDataIndex);
    }
    const float lineHeight = ImGui::GetTextLineHeightWithSpacing();
    const float linesHeight = lineHeight * 6.5f;
    if (ImGui::BeginChild("##lines", ImVec2(0, linesHeight), true)) {
        if (spot.sector >= 0 && spot.floorDataValid)
            for (const std::string &line : floorDataLines(level, spot))
                ImGui::TextUnformatted(line.c_str());
    }
    ImGui::EndChild();
    ImGui::TextUnformatted("Sectors with a trigger:");
    drawTable(level, sim, camera, kFloorData,
              std::max(height - linesHeight - lineHeight * 2.3f, lineHeight * 4));
}

std::string footerText(const Level &level, const SimState &sim, const Camera &camera) {
    char text[256];
    const int32_t character = findItemIndex(level, 0);
    if (sim.walkMode > 0.0001f && character >= 0) {
        const Item &c = level.items[character];
        const SectorSpot spot = sectorSpotAt(level, c.room, c.position);
        char floor[32];
        const float height = spot.roomValid ? floorHeightAt(level, c.room, c.position) : kNoFloor;
        if (height == kNoFloor)
            std::snprintf(floor, sizeof floor, "none");
        else
            std::snprintf(floor, sizeof floor, "%.0f", height);
        std::snprintf(text, sizeof text,
                      "Room %d%s  Sector %d, %d  Position %.0f, %.0f, %.0f  Heading %.0f  Floor %s", c.room,
                      spot.roomValid ? "" : "!", spot.x, spot.z, c.position.x, c.position.y, c.position.z,
                      c.angleDegrees, floor);
    } else {
        std::snprintf(text, sizeof text, "Camera %.0f, %.0f, %.0f  Yaw %.0f  Pitch %.0f", camera.position.x,
                      camera.position.y, camera.position.z, camera.yaw, camera.pitch);
    }
    return text;
}

void buildWindow(MainWindow &mainWindow, Level *level, SimState &sim, Look &look) {
    const ImGuiIO &io = ImGui::GetIO();
    // At first on the right, clear of the view's centre, where a go-to puts the thing.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 580, 48), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(560, 460), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(320, 240), ImVec2(FLT_MAX, FLT_MAX));
    const bool wasOpen = g_open;
    // Opaque colours throughout: a software renderer blends every pixel of a translucent fill,
    // and this window is large.
    ImGui::SetNextWindowBgAlpha(1.0f);
    const ImGuiCol opaque[] = {ImGuiCol_ScrollbarBg, ImGuiCol_FrameBg, ImGuiCol_TableBorderLight};
    for (ImGuiCol c : opaque) {
        ImVec4 colour = ImGui::GetStyleColorVec4(c);
        colour.w = 1.0f;
        ImGui::PushStyleColor(c, colour);
    }
    if (ImGui::Begin("Level", &g_open, ImGuiWindowFlags_NoCollapse)) {
        if (!level) {
            ImGui::TextUnformatted("No level");
        } else {
            Camera &camera = mainWindow.engine->camera;
            bool flipped = level->showFlipped != 0;
            if (ImGui::Checkbox("Flip maps", &flipped)) level->showFlipped = flipped ? 1 : 0;
            look.flipped = flipped;
            const float footerHeight = ImGui::GetFrameHeightWithSpacing();
            if (ImGui::BeginTabBar("##tabs")) {
                for (int tab = 0; tab < kTabCount; ++tab) {
                    const ImGuiTabItemFlags flags = g_restoreTab == tab ? ImGuiTabItemFlags_SetSelected : 0;
                    if (!ImGui::BeginTabItem(kTabNames[tab], nullptr, flags)) continue;
                    if (g_tab != tab) ImGui::MarkIniSettingsDirty();
                    g_tab = tab;
                    const float height =
                        ImGui::GetContentRegionAvail().y - footerHeight - ImGui::GetFrameHeightWithSpacing();
                    if (tab == kFloorData)
                        drawFloorDataTab(*level, sim, camera, height);
                    else
                        drawTable(*level, sim, camera, tab, height);
                    ImGui::EndTabItem();
                }
                g_restoreTab = -1;
                ImGui::EndTabBar();
            }
            ImGui::Separator();
            const std::string footer = footerText(*level, sim, camera);
            ImGui::TextUnformatted(footer.c_str());
            look.footer = hashText(footer.c_str());
        }
    }
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    g_rect = {static_cast<int>(pos.x), static_cast<int>(pos.y), static_cast<int>(size.x),
              static_cast<int>(size.y), true};
    ImGui::End();
    ImGui::PopStyleColor(static_cast<int>(sizeof opaque / sizeof opaque[0]));
    if (g_open != wasOpen) ImGui::MarkIniSettingsDirty(); // closed with its own button
}

// ---- The ini file: "[LevelExplorer][State]" with Open= and Tab= ----------------------------
void *settingsOpen(ImGuiContext *, ImGuiSettingsHandler *, const char *name) {
    return std::strcmp(name, "State") == 0 ? &g_open : nullptr;
}

void settingsLine(ImGuiContext *, ImGuiSettingsHandler *, void *, const char *line) {
    int value = 0;
    if (std::sscanf(line, "Open=%d", &value) == 1) g_open = value != 0;
    if (std::sscanf(line, "Tab=%d", &value) == 1 && value >= 0 && value < kTabCount)
        g_tab = g_restoreTab = value;
}

void settingsWrite(ImGuiContext *, ImGuiSettingsHandler *handler, ImGuiTextBuffer *out) {
    out->appendf("[%s][State]\nOpen=%d\nTab=%d\n\n", handler->TypeName, g_open ? 1 : 0, g_tab);
}

} // namespace

void toggleLevelExplorer() {
    g_open = !g_open;
    if (ImGui::GetCurrentContext()) ImGui::MarkIniSettingsDirty();
}

bool levelExplorerOpen() { return g_open; }

int levelExplorerTab() { return g_tab; }

void registerLevelExplorerSettings() {
    ImGuiSettingsHandler handler;
    handler.TypeName = "LevelExplorer";
    handler.TypeHash = ImHashStr("LevelExplorer");
    handler.ReadOpenFn = settingsOpen;
    handler.ReadLineFn = settingsLine;
    handler.WriteAllFn = settingsWrite;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void goToRow(Level &level, SimState &sim, Camera &camera, const ExplorerRow &row) {
    const float yaw = camera.targetYaw;
    CameraGoal goal;
    switch (row.thing) {
    case ExplorerThing::Room:
        if (!level.rooms.inRange(row.index)) return;
        goal = roomGoal(level.rooms[row.index], yaw);
        break;
    case ExplorerThing::RoomTRC:
        if (!level.roomsTRC.inRange(row.index)) return;
        goal = roomGoalTRC(level.roomsTRC[row.index], yaw);
        break;
    case ExplorerThing::Item:
        if (!level.items.inRange(row.index)) return;
        goal = itemGoal(level.items[row.index], yaw);
        sim.edit.selectedItem = row.index;
        sim.edit.selectedStatic = -1;
        break;
    case ExplorerThing::Static:
        goal = goalLookingAt(row.focus, row.reach, yaw);
        sim.edit.selectedItem = -1;
        sim.edit.selectedStatic = row.index;
        sim.edit.selectedStaticRoom = row.room;
        break;
    case ExplorerThing::Sector: goal = goalLookingAt(row.focus, row.reach, yaw); break;
    case ExplorerThing::None: return;
    }
    if (sim.walkMode > 0.0001f) { // as Tab: the free camera, with its cinema bars
        sim.walkMode = 0.0f;
        shell.letterboxTarget.store(0.8f);
    }
    camera.targetPosition = goal.position;
    camera.targetYaw = goal.yaw;
    camera.targetPitch = goal.pitch;
    g_goal = goal;
    g_goalHeld = sim.walkBlend > 0.1f;
}

bool buildLevelExplorer(MainWindow &mainWindow) {
    g_rect.shown = false;
    // A --snapshot pictures the level alone, whatever the ini file left open.
    if (gSnapshot.active) return false;
    Look look;
    look.open = g_open;
    if (mainWindow.level && mainWindow.sim && mainWindow.engine) {
        Level &level = *mainWindow.level;
        SimState &sim = *mainWindow.sim;
        Camera &camera = mainWindow.engine->camera;
        if (g_goalHeld) {
            // The follow camera ran in this frame's level drawing, before the panels.
            camera.targetPosition = g_goal.position;
            camera.targetYaw = g_goal.yaw, camera.targetPitch = g_goal.pitch;
            g_goalHeld = sim.walkBlend > 0.1f && sim.walkMode <= 0.0001f;
        }
        if (g_open) {
            LevelReadGuard tables(level);
            look.ready = tables.ready();
            if (tables) {
                refreshRows(level);
                followSelection(sim.edit);
            } else {
                g_key = LevelKey{}; // whatever comes next is built afresh
            }
            buildWindow(mainWindow, tables ? &level : nullptr, sim, look);
            look.selectedItem = sim.edit.selectedItem, look.selectedStatic = sim.edit.selectedStatic;
        }
    }
    if (g_open) {
        ImGuiContext &g = *ImGui::GetCurrentContext();
        look.tab = g_tab;
        look.hovered = g.HoveredId, look.active = g.ActiveId;
        for (int tab = 0; tab < kTabCount; ++tab) {
            look.search ^= hashText(g_tabs[tab].search) + static_cast<size_t>(tab);
            look.shown[tab] = g_tabs[tab].table.shown.size();
            look.scroll[tab] = g_tabs[tab].scrollY;
        }
    }
    const bool changed = !(look == g_lastLook);
    g_lastLook = look;
    return changed;
}

bool pointerOverLevelExplorer(int x, int y) {
    const Rect &r = g_rect;
    return r.shown && x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}
