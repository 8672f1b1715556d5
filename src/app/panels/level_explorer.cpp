// The level explorer window: its tabs, their tables (rebuilt when the level or an item changes,
// never every frame), the go-to, the selection kept in step with the edit mode, the flip-map
// switch, the walking read-out, and its place in the ini file.
#include "app/panels/level_explorer.h"

#include "app/shell_settings.h"
#include "base/camera.h"
#include "level/level_guard.h"
#include "render/object_type_names.h"
#include "sim/animation.h"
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
// Chosen once per build and handed to the row builders, which call it for the object ids. Every
// generation but 4 gets the function that returns null.
TypeNameFn itemTypeNames(const Level &level) {
    return level.generation == 4 ? fourthGenerationTypeName : noTypeName;
}

// Indexed by the same numbers as LevelExplorer's tabs, so the order must match kRoomsTab,
// kItemsTab, kStaticsTab and kFloorDataTab. Eleven characters hold the longest name, "Floor data",
// with its terminating zero.
constexpr char kTabNames[kExplorerTabCount][11] = {"Rooms", "Items", "Statics", "Floor data"};

const ImVec4 kInvalidColour(1.0f, 0.35f, 0.3f, 1.0f);

size_t hashText(const char *text) { return std::hash<std::string_view>()(text); }

// Tells one load from another by the tables' addresses and sizes, without reading their contents.
// Changes inside the same tables do not alter the key; for items and statics refreshRows has
// separate checks.
ExplorerLevelKey keyOf(const Level &level) {
    ExplorerLevelKey k;
    k.rooms = level.rooms.data(), k.roomsTRC = level.roomsTRC.data(), k.items = level.items.data();
    k.floorData = level.floorData.data();
    k.roomCount = level.rooms.count(), k.roomTRCCount = level.roomsTRC.count();
    k.itemCount = level.items.count(), k.floorDataCount = level.floorData.count();
    k.version = level.version, k.generation = level.generation;
    return k;
}

// The values whose change makes refreshRows rebuild an item's row. A row cell that depends on some
// other field of the item would need that field here as well.
ExplorerItemLook lookOf(const Item &item) {
    return ExplorerItemLook{item.position, item.angleDegrees, item.currentAnimation, item.room};
}

// Boils the statics of both room tables down to one number, so that a drag or an added static is
// noticed without keeping a copy of them all.
size_t staticsHash(const Level &level) {
    size_t h = 1469598103934665603ull;
    // The multiplication after each xor makes the order count: the same values in another sequence
    // give another hash.
    auto mix = [&h](long long v) { h = (h ^ static_cast<size_t>(v)) * 1099511628211ull; };
    auto add = [&](const DynArray<RoomStatic> &statics) {
        // The count marks where a room's statics begin, so a static that passes from the end of
        // one room to the start of the next changes the hash.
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

// Has to follow every change of a table's rows or order, because drawTable goes through the
// filtered list in table.shown and not through the rows.
void refilter(ExplorerTabState &tab) { filterTable(tab.table, tab.search); }

// Rows follow the level: all of them after a load, an item's row when it moved or animated,
// the statics when one was dragged or added.
void refreshRows(LevelExplorer &ex, const Level &level) {
    ExplorerTabState &rooms = ex.tabs[kRoomsTab], &items = ex.tabs[kItemsTab];
    ExplorerTabState &statics = ex.tabs[kStaticsTab], &triggers = ex.tabs[kFloorDataTab];
    const ExplorerLevelKey key = keyOf(level);
    // The key holds the item count, so while it matches, itemLooks and the item rows have as many
    // entries as the level has items. The loop over the items below relies on that.
    if (!(key == ex.key)) {
        ex.key = key;
        buildRoomRows(level, rooms.table);
        buildItemRows(level, itemTypeNames(level), items.table);
        buildTriggerRows(level, triggers.table);
        ex.itemLooks.resize(static_cast<size_t>(level.items.count()));
        for (int32_t i = 0; i < level.items.count(); ++i)
            ex.itemLooks[static_cast<size_t>(i)] = lookOf(level.items[i]);
        // The complement of a number never equals the number, so the comparison at the end of this
        // method is sure to differ and builds the statics' rows.
        ex.staticsHash = ~staticsHash(level); // forces the statics below
        // clicked is a row index of the old tables and would highlight an unrelated row in the new
        // ones.
        for (ExplorerTabState &tab : ex.tabs)
            tab.clicked = -1;
        refilter(rooms), refilter(items), refilter(triggers);
    }
    bool itemsChanged = false;
    // Right after a full rebuild the looks are fresh and this loop finds nothing. Otherwise it
    // compares each item and rebuilds just the rows that changed.
    for (int32_t i = 0; i < level.items.count(); ++i) {
        const ExplorerItemLook now = lookOf(level.items[i]);
        if (now == ex.itemLooks[static_cast<size_t>(i)]) continue;
        ex.itemLooks[static_cast<size_t>(i)] = now;
        // Item i's row is written at position i, so the rows themselves must stay in item order;
        // the order on screen lives in table.shown.
        buildItemRow(level, itemTypeNames(level), i, items.table.rows[static_cast<size_t>(i)]);
        itemsChanged = true;
    }
    if (itemsChanged) {
        // Sorted by index the order stands; another column may order the changed rows anew.
        ExplorerTable &t = items.table;
        // Column 0 is the index and -1 means unsorted; neither is upset by a moved item. The
        // filter runs after the sort, so that it takes over the new order.
        if (t.sortColumn > 0) sortTable(t, t.sortColumn, t.ascending);
        refilter(items);
    }
    // Computed on every refresh, as nothing else reports a moved static. The row building, which
    // costs more, waits for a different hash.
    const size_t staticsNow = staticsHash(level);
    if (staticsNow != ex.staticsHash) {
        ex.staticsHash = staticsNow;
        buildStaticRows(level, statics.table);
        refilter(statics);
    }
}

// Static indices start again in each room, so a static needs its room to match too; for the other
// kinds the room is ignored and callers may pass -1. Returns the row's index in table.rows, not
// its place on screen.
int32_t rowOfThing(const ExplorerTable &table, ExplorerThing thing, int32_t index, int32_t room) {
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const ExplorerRow &r = table.rows[i];
        if (r.thing == thing && r.index == index && (thing != ExplorerThing::Static || r.room == room))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The edit selection the explorer has seen, so that a new one is told from an old one.
void seeSelection(LevelExplorer &ex, const EditState &e) {
    ex.seenItem = e.selectedItem, ex.seenStatic = e.selectedStatic, ex.seenStaticRoom = e.selectedStaticRoom;
}

// A pick in the view (or a go-to) changed the edit selection: its row comes into view.
void followSelection(LevelExplorer &ex, const EditState &e) {
    // With an unchanged selection nothing is requested, which leaves the user free to scroll away
    // or change tabs while something stays selected.
    if (e.selectedItem == ex.seenItem && e.selectedStatic == ex.seenStatic &&
        e.selectedStaticRoom == ex.seenStaticRoom)
        return;
    // Marked as seen before the search for the row, so a selection without a row is not looked up
    // again on each frame.
    seeSelection(ex, e);
    int tab = -1;
    int32_t row = -1;
    // The item comes first, as in rowSelected: a static counts only while no item is selected.
    if (e.selectedItem >= 0) {
        tab = kItemsTab, row = rowOfThing(ex.tabs[tab].table, ExplorerThing::Item, e.selectedItem, -1);
    } else if (e.selectedStatic >= 0) {
        tab = kStaticsTab;
        row = rowOfThing(ex.tabs[tab].table, ExplorerThing::Static, e.selectedStatic, e.selectedStaticRoom);
    }
    if (tab < 0 || row < 0) return;
    // Both are requests for the drawing that follows: buildWindow opens the tab, and drawTable
    // scrolls to the row. scrollTo is a position in the filtered list, so it is worked out from
    // the current filter and sort order.
    ex.restoreTab = tab;
    ex.tabs[tab].scrollTo = shownPosition(ex.tabs[tab].table, row);
}

// Items and statics take their highlight from the edit selection, so a pick in the view lights up
// its row. Rooms and sectors have no edit selection and use the row last clicked in their tab.
bool rowSelected(const EditState &e, const ExplorerTabState &tab, const ExplorerRow &row, int32_t rowIndex) {
    if (row.thing == ExplorerThing::Item) return e.selectedItem == row.index;
    if (row.thing == ExplorerThing::Static)
        return e.selectedItem < 0 && e.selectedStatic == row.index && e.selectedStaticRoom == row.room;
    return tab.clicked == rowIndex;
}

// Draws one tab's search box and table. Typing refilters, a header click sorts and then refilters,
// and a clicked row is carried out once the table has ended.
void drawTable(LevelExplorer &ex, Level &level, SimState &sim, Camera &camera, int tab, float height) {
    ExplorerTabState &state = ex.tabs[tab];
    ExplorerTable &table = state.table;
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::InputTextWithHint("##search", "Search: numbers, names, \"trigger\"...", state.search,
                                 sizeof state.search))
        refilter(state);
    // "texture 12" finds an object texture, which the rows do not list: the Textures window shows it.
    if (const int32_t rect = textureRectQuery(state.search); rect >= 0) {
        // A negative result means the search is no texture query. An index outside the level's
        // table gets a message instead of the button, so showTextureRect is set just for
        // rectangles that exist.
        if (!level.textureRects.inRange(rect))
            ImGui::TextDisabled("No object texture %d: the level has %d", rect, level.textureRects.count());
        else if (ImGui::Button(("Show object texture " + std::to_string(rect) + " in \"Textures\"").c_str()))
            ex.showTextureRect = rect;
        // The extra line is taken off the table's height, so that the footer keeps its place at
        // the bottom of the window.
        height -= ImGui::GetFrameHeightWithSpacing();
    }
    const int columns = static_cast<int>(table.columns.size());
    if (columns == 0) return;
    const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_ScrollX | ImGuiTableFlags_BordersOuter |
                                  ImGuiTableFlags_BordersV | ImGuiTableFlags_Resizable |
                                  ImGuiTableFlags_SizingFixedFit;
    // EndTable may be called only when BeginTable returned true, so leaving here is correct.
    if (!ImGui::BeginTable("##rows", columns, flags, ImVec2(0, height))) return;
    // Freezes no column and one row: the header stays in view while the rows scroll.
    ImGui::TableSetupScrollFreeze(0, 1);
    for (int c = 0; c < columns; ++c)
        ImGui::TableSetupColumn(table.columns[static_cast<size_t>(c)].c_str(),
                                c == 0 ? ImGuiTableColumnFlags_DefaultSort : ImGuiTableColumnFlags_None);
    ImGui::TableHeadersRow();
    // ImGui raises SpecsDirty on the table's first frame and when the sorting changes. Clearing it
    // below keeps the sort from running every frame.
    if (ImGuiTableSortSpecs *specs = ImGui::TableGetSortSpecs(); specs && specs->SpecsDirty) {
        if (specs->SpecsCount > 0)
            sortTable(table, specs->Specs[0].ColumnIndex,
                      specs->Specs[0].SortDirection != ImGuiSortDirection_Descending);
        else
            sortTable(table, -1, true);
        refilter(state);
        specs->SpecsDirty = false;
    }
    ImGuiListClipper clipper;
    const int count = static_cast<int>(table.shown.size());
    clipper.Begin(count);
    const int32_t scrollTo = state.scrollTo < count ? state.scrollTo : -1;
    // The clipper leaves out rows beyond the view, but SetScrollHereY works from the row being
    // drawn. This makes the clipper include the target wherever it is: with scrollTo 500 and rows
    // 0 to 20 in view, row 500 is submitted as well.
    if (scrollTo >= 0) clipper.ForceDisplayRangeByIndices(scrollTo, scrollTo + 1);
    // The click is only noted inside the loop. The pointer stays good until it is used after
    // EndTable, because nothing in between rebuilds the rows.
    const ExplorerRow *clicked = nullptr;
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const int32_t rowIndex = table.shown[static_cast<size_t>(i)];
            const ExplorerRow &row = table.rows[static_cast<size_t>(rowIndex)];
            ImGui::TableNextRow();
            // The ID comes from the row, not from its place on screen, so it survives sorting and
            // filtering. It also separates rows whose first cells read the same.
            ImGui::PushID(rowIndex);
            for (int c = 0; c < columns && c < static_cast<int>(row.cells.size()); ++c) {
                ImGui::TableSetColumnIndex(c);
                const ExplorerCell &cell = row.cells[static_cast<size_t>(c)];
                if (cell.invalid) ImGui::PushStyleColor(ImGuiCol_Text, kInvalidColour);
                if (c == 0) {
                    // The selectable in the first column spans all columns, so a click anywhere in
                    // the row counts. The other cells are plain text.
                    if (ImGui::Selectable(cell.text.c_str(), rowSelected(sim.edit, state, row, rowIndex),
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
    // Read before EndTable, while the table's own scrolling window is still the current one.
    state.scrollY = ImGui::GetScrollY();
    ImGui::EndTable();
    if (clicked) {
        // The go-to changes the selection itself: the row is already in view.
        goToRow(ex, level, sim, camera, *clicked);
        // Marks the selection that goToRow just made as seen. Otherwise followSelection would take
        // it for a pick in the view on the next frame and centre the row under the user's pointer.
        seeSelection(ex, sim.edit);
    }
}

// The sector under the character while walking, else under the free camera.
SectorSpot currentSpot(const Level &level, const SimState &sim, const Camera &camera, bool &walking) {
    const int32_t character = findItemIndex(level, 0);
    // Walking needs both the mode and a character; a level without object 0 falls back to the
    // camera. footerText makes the same test, so the two read-outs speak of the same place.
    walking = sim.walkMode > 0.0001f && character >= 0;
    if (walking) {
        const Item &c = level.items[character];
        return sectorSpotAt(level, c.room, c.position);
    }
    // The camera may be outside every room. noRoom is turned into -1, which drawFloorDataTab tests
    // as a negative room.
    const uint32_t room = findRoomAt(level, camera.position);
    return sectorSpotAt(level, room == noRoom ? -1 : static_cast<int32_t>(room), camera.position);
}

void drawFloorDataTab(LevelExplorer &ex, Level &level, SimState &sim, Camera &camera, float height) {
    bool walking = false;
    const SectorSpot spot = currentSpot(level, sim, camera, walking);
    const char *under = walking ? "the character" : "the camera";
    // The cases go from the coarsest to the finest: no room, a room number not in the level, a
    // place off the room's grid, a real sector. Each later line prints values that have a meaning
    // only once the earlier cases are ruled out.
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
        // The floor data is read only for a real sector with a valid index; in the other cases the
        // box stays empty but keeps its height, so the table below does not jump.
        if (spot.sector >= 0 && spot.floorDataValid)
            for (const std::string &line : floorDataLines(level, spot))
                ImGui::TextUnformatted(line.c_str());
    }
    ImGui::EndChild();
    ImGui::TextUnformatted("Sectors with a trigger:");
    // The table gets what the read-out leaves, but no less than four lines. With a height of 380
    // and lines of 17, the box takes 110.5 and the text around it 39.1, which leaves 230.4.
    drawTable(ex, level, sim, camera, kFloorDataTab,
              std::max(height - linesHeight - lineHeight * 2.3f, lineHeight * 4));
}

std::string footerText(const Level &level, const SimState &sim, const Camera &camera) {
    char text[256];
    const int32_t character = findItemIndex(level, 0);
    if (sim.walkMode > 0.0001f && character >= 0) {
        const Item &c = level.items[character];
        const SectorSpot spot = sectorSpotAt(level, c.room, c.position);
        char floor[32];
        // An invalid room is never passed to floorHeightAt. It gets kNoFloor, as does a place
        // without a floor, and both read "none".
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

// Draws the frame, the tabs and the footer, and fills in the parts of look that are known only
// here. A null level means that the tables cannot be read, and the window then says so instead of
// drawing rows.
void buildWindow(LevelExplorer &ex, Level *level, SimState &sim, Camera &camera, ExplorerLook &look) {
    const ImGuiIO &io = ImGui::GetIO();
    // At first on the right, clear of the view's centre, where a go-to puts the thing.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 580, 48), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(560, 460), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(320, 240), ImVec2(FLT_MAX, FLT_MAX));
    keepNextWindowInside("Level", 320, 240);
    // Begin may clear ex.open through the close button. The value from before lets the last line
    // of this method notice that and have the ini file written.
    const bool wasOpen = ex.open;
    // Opaque colours throughout: a software renderer blends every pixel of a translucent fill,
    // and this window is large.
    ImGui::SetNextWindowBgAlpha(1.0f);
    const ImGuiCol opaque[] = {ImGuiCol_ScrollbarBg, ImGuiCol_FrameBg, ImGuiCol_TableBorderLight};
    for (ImGuiCol c : opaque) {
        // Starts from the current style's colour and changes its alpha alone, so the hue follows
        // the theme. The colours are pushed before Begin and popped after End by the array's size,
        // so adding one to the array needs no other change.
        ImVec4 colour = ImGui::GetStyleColorVec4(c);
        colour.w = 1.0f;
        ImGui::PushStyleColor(c, colour);
    }
    if (ImGui::Begin("Level", &ex.open, ImGuiWindowFlags_NoCollapse)) {
        if (!level) {
            ImGui::TextUnformatted("No level");
        } else {
            bool flipped = level->showFlipped != 0;
            // Written straight into the level. This is reached only with a level, thus while
            // buildLevelExplorer holds its read guard.
            if (ImGui::Checkbox("Flip maps", &flipped)) level->showFlipped = flipped ? 1 : 0;
            look.flipped = flipped;
            const float footerHeight = ImGui::GetFrameHeightWithSpacing();
            if (ImGui::BeginTabBar("##tabs")) {
                for (int tab = 0; tab < kExplorerTabCount; ++tab) {
                    // SetSelected forces the tab for the frame that carries it. restoreTab is
                    // reset after the loop, or the user could never leave that tab; as the reset
                    // stands inside the tab bar, a request waits until the bar is really drawn.
                    const ImGuiTabItemFlags flags = ex.restoreTab == tab ? ImGuiTabItemFlags_SetSelected : 0;
                    if (!ImGui::BeginTabItem(kTabNames[tab], nullptr, flags)) continue;
                    // BeginTabItem returns true for the open tab on each frame; the comparison
                    // limits the ini write to a real change.
                    if (ex.tab != tab) ImGui::MarkIniSettingsDirty();
                    ex.tab = tab;
                    // Takes off the footer and the row of the search box, which drawTable puts
                    // above its rows.
                    const float height =
                        ImGui::GetContentRegionAvail().y - footerHeight - ImGui::GetFrameHeightWithSpacing();
                    if (tab == kFloorDataTab)
                        drawFloorDataTab(ex, *level, sim, camera, height);
                    else
                        drawTable(ex, *level, sim, camera, tab, height);
                    ImGui::EndTabItem();
                }
                ex.restoreTab = -1;
                ImGui::EndTabBar();
            }
            ImGui::Separator();
            const std::string footer = footerText(*level, sim, camera);
            ImGui::TextUnformatted(footer.c_str());
            // The hash of the finished text makes the window count as changed when a printed digit
            // changes. A movement too small to alter the rounded numbers does not.
            look.footer = hashText(footer.c_str());
        }
    }
    ex.rect = currentWindowRect();
    ImGui::End();
    ImGui::PopStyleColor(static_cast<int>(sizeof opaque / sizeof opaque[0]));
    if (ex.open != wasOpen) ImGui::MarkIniSettingsDirty(); // closed with its own button
}

// ---- The ini file: "[LevelExplorer][State]" with Open= and Tab= ----------------------------
// The handler's user data is the explorer.
void *settingsOpen(ImGuiContext *, ImGuiSettingsHandler *handler, const char *name) {
    // ImGui hands the returned pointer to settingsLine as its entry. For null it skips the lines
    // of that section, so settingsLine can rely on a real explorer.
    return std::strcmp(name, "State") == 0 ? handler->UserData : nullptr;
}

void settingsLine(ImGuiContext *, ImGuiSettingsHandler *, void *entry, const char *line) {
    LevelExplorer &ex = *static_cast<LevelExplorer *>(entry);
    int value = 0;
    // Every line is tried against both patterns, and one that fits neither changes nothing. A
    // missing Open= or Tab= line therefore leaves the value as it was.
    if (std::sscanf(line, "Open=%d", &value) == 1) ex.open = value != 0;
    // The number comes from a file that can be edited by hand, and ex.tab is used as an index, so
    // a value out of range is ignored. Setting restoreTab too makes the tab bar open that tab when
    // it is next drawn.
    if (std::sscanf(line, "Tab=%d", &value) == 1 && value >= 0 && value < kExplorerTabCount)
        ex.tab = ex.restoreTab = value;
}

void settingsWrite(ImGuiContext *, ImGuiSettingsHandler *handler, ImGuiTextBuffer *out) {
    const LevelExplorer &ex = *static_cast<const LevelExplorer *>(handler->UserData);
    // Writes what settingsLine reads. An open window on the statics tab is saved as Open=1 with
    // the number of kStaticsTab, so renumbering the tabs would change what older files mean.
    out->appendf("[%s][State]\nOpen=%d\nTab=%d\n\n", handler->TypeName, ex.open ? 1 : 0, ex.tab);
}

} // namespace

void toggleLevelExplorer(LevelExplorer &explorer) {
    explorer.open = !explorer.open;
    // Without a context there are no settings to mark, so the toggle also works where ImGui is not
    // running.
    if (ImGui::GetCurrentContext()) ImGui::MarkIniSettingsDirty();
}

// Needs a current ImGui context, and has to come before ImGui loads the ini file, which it does at
// the first NewFrame; later the section would already have been passed over. The handler keeps the
// explorer's address, so the explorer must stay where it is for as long as the context lives.
void registerLevelExplorerSettings(LevelExplorer &explorer) {
    ImGuiSettingsHandler handler;
    handler.TypeName = "LevelExplorer";
    // ImGui finds the handler for a section by this hash, so it must be made from the same text as
    // TypeName.
    handler.TypeHash = ImHashStr("LevelExplorer");
    handler.ReadOpenFn = settingsOpen;
    handler.ReadLineFn = settingsLine;
    handler.WriteAllFn = settingsWrite;
    handler.UserData = &explorer;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

// Works out a camera goal for the row's thing, selects it if it is an item or a static, and leaves
// walking mode. The camera's present target yaw goes into the goal's calculation. The early
// returns come before anything is changed, so a row that no longer fits the level does nothing at
// all.
void goToRow(LevelExplorer &explorer, Level &level, SimState &sim, Camera &camera, const ExplorerRow &row) {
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
        // Uses the place and reach stored in the row, not the level's tables, so no index has to
        // be checked here. The same holds for a sector.
        goal = goalLookingAt(row.focus, row.reach, yaw);
        // Clearing the item is needed for the static to count: rowSelected and followSelection
        // both look at the item first.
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
    // Only the targets are set, not the camera's position itself.
    camera.targetPosition = goal.position;
    camera.targetYaw = goal.yaw;
    camera.targetPitch = goal.pitch;
    explorer.goal = goal;
    // While walkBlend is still above 0.1 the targets set here may be overwritten, so
    // buildLevelExplorer repeats them. When flying already, the blend is low and setting them once
    // is enough.
    explorer.goalHeld = sim.walkBlend > 0.1f;
}

// Runs in a fixed order: hold the camera goal, refresh the rows, follow the selection, draw, then
// compare the look with the last one. The hold comes before the test for an open window, so a
// go-to is finished even if the window is closed meanwhile.
bool buildLevelExplorer(LevelExplorer &explorer, Level &level, SimState &sim, Camera &camera) {
    explorer.rect.shown = false;
    if (explorer.goalHeld) {
        // The follow camera ran in this frame's world step, before the panels.
        camera.targetPosition = explorer.goal.position;
        camera.targetYaw = explorer.goal.yaw, camera.targetPitch = explorer.goal.pitch;
        // The hold ends once the blend has sunk to 0.1, or as soon as the user walks again. With a
        // blend of 0.6 and walkMode 0 it goes on; with walkMode 1 it stops, and the camera is left
        // to the character.
        explorer.goalHeld = sim.walkBlend > 0.1f && sim.walkMode <= 0.0001f;
    }
    ExplorerLook look;
    look.open = explorer.open;
    if (explorer.open) {
        // The guard lives to the end of this block, so it covers the refresh, the drawing and a
        // go-to from a clicked row.
        LevelReadGuard tables(level);
        look.ready = tables.ready();
        if (tables) {
            // The rows come first, because followSelection looks for the selected thing in them; a
            // static just added would otherwise be marked as seen without being found.
            refreshRows(explorer, level);
            followSelection(explorer, sim.edit);
        } else {
            explorer.key = ExplorerLevelKey{}; // whatever comes next is built afresh
        }
        buildWindow(explorer, tables ? &level : nullptr, sim, camera, look);
        // Taken after the window, since a click on a row changes the selection while it is drawn.
        look.selectedItem = sim.edit.selectedItem, look.selectedStatic = sim.edit.selectedStatic;
    }
    if (explorer.open) { // unless its own button closed it just now
        const ImGuiContext &g = *ImGui::GetCurrentContext();
        look.tab = explorer.tab;
        // Hovering and pressing change the colours of rows and buttons without touching any
        // explorer state, so ImGui's own IDs are part of the look.
        look.hovered = g.HoveredId, look.active = g.ActiveId;
        for (int tab = 0; tab < kExplorerTabCount; ++tab) {
            // Adding the tab number keeps the same search text in two tabs from cancelling out
            // under xor: h and h + 1 always differ.
            look.search ^= hashText(explorer.tabs[tab].search) + static_cast<size_t>(tab);
            look.shown[tab] = explorer.tabs[tab].table.shown.size();
            look.scroll[tab] = explorer.tabs[tab].scrollY;
        }
    }
    return lookChanged(explorer.lastLook, look);
}
