// The level explorer's pure parts: the search and the column sort of its tables, the go-to
// goal for an item and a room, the flip-map choice of drawn rooms, and the trigger test.
#include <gtest/gtest.h>

#include <cmath>

#include "app/panels/explorer_rows.h"
#include "app/panels/explorer_table.h"
#include "level/level.h"
#include "sim/flip_map.h"
#include "sim/floor_triggers.h"

namespace {

ExplorerRow row(std::initializer_list<ExplorerCell> cells) {
    ExplorerRow r;
    r.cells = cells;
    return r;
}

// Items as the Items tab shows them: index, type id, name, room, position.
ExplorerTable itemTable() {
    ExplorerTable t;
    t.columns = {"Item", "Type", "Name", "Room", "Position"};
    t.rows.push_back(row({numberCell(0), numberCell(0), textCell("Lara"), numberCell(3),
                          numberTextCell("1024, -512, 3000", 1024)}));
    t.rows.push_back(row({numberCell(1), numberCell(12), textCell("Type 12"), numberCell(7),
                          numberTextCell("-2048, 0, 120", -2048)}));
    t.rows.push_back(row({numberCell(2), numberCell(120), textCell("Wolf"), invalidCell(900),
                          numberTextCell("512, 0, 512", 512)}));
    t.rows.push_back(row(
        {numberCell(3), numberCell(35), textCell("Big wolf"), numberCell(12), numberTextCell("0, 0, 0", 0)}));
    sortTable(t, -1, true);
    return t;
}

std::vector<int32_t> shownFor(const char *search) {
    ExplorerTable t = itemTable();
    filterTable(t, search);
    return t.shown;
}

TEST(ExplorerTable, SearchTermsMustAllMatchNumbersAsWholeTokensTextsAsSubstrings) {
    struct Case {
        const char *search;
        std::vector<int32_t> shown;
    } cases[] = {
        {"", {0, 1, 2, 3}},    // empty search: every row
        {"   ", {0, 1, 2, 3}}, // blanks only
        {"12", {1, 3}},        // type 12, room 12; not 120 nor "120" in a position
        {"120", {1, 2}},       // type 120, and the z of a position
        {"-512", {0}},         // the minus belongs to the token
        {"512", {0, 2}},       // a token with or without its minus
        {"wolf", {2, 3}},      // text: any substring
        {"WOLF big", {3}},     // case-insensitive, every term
        {"wolf 900", {2}},     // a raw invalid value is still found
        {"type 12", {1}},      // a name with its number
        {"dragon", {}},        // no match
        {"wolf 7", {}},        // one term fails: the row goes
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownFor(c.search), c.shown) << "\"" << c.search << "\"";
}

TEST(ExplorerTable, ColumnsSortNumbersAsNumbersAndTextsAsTextsBothWays) {
    struct Case {
        int column;
        bool ascending;
        std::vector<int32_t> order;
    } cases[] = {
        {-1, true, {0, 1, 2, 3}},                          // the rows' own order
        {1, true, {0, 1, 3, 2}},                           // type 0, 12, 35, 120: not "0", "12", "120", "35"
        {1, false, {2, 3, 1, 0}}, {2, true, {3, 0, 1, 2}}, // Big wolf, Lara, Type 12, Wolf
        {4, true, {1, 3, 2, 0}},                           // positions by their x
        {3, false, {2, 3, 1, 0}},                          // invalid raw values sort by their number
    };
    for (const Case &c : cases) {
        ExplorerTable t = itemTable();
        sortTable(t, c.column, c.ascending);
        EXPECT_EQ(t.order, c.order) << "column " << c.column << (c.ascending ? " up" : " down");
        filterTable(t, "wolf"); // the search keeps the sort order
        std::vector<int32_t> wolves;
        for (int32_t r : c.order)
            if (r == 2 || r == 3) wolves.push_back(r);
        EXPECT_EQ(t.shown, wolves);
    }
}

TEST(ExplorerTable, InvalidCellsAreMarked) {
    const ExplorerCell c = invalidCell(-7);
    EXPECT_EQ(c.text, "-7!");
    EXPECT_TRUE(c.invalid);
    EXPECT_FALSE(numberCell(7).invalid);
}

// The camera's own forward for a yaw and a pitch (its movement and view agree on it).
Vec4 forwardOf(float yawDegrees, float pitchDegrees) {
    const float y = yawDegrees * kPiApprox / 180.0f, p = pitchDegrees * kPiApprox / 180.0f;
    return make(-std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p));
}

float distance(Vec4 a, Vec4 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(ExplorerGoTo, ItemIsSeenFromAboveAtItsBodyKeepingTheHeading) {
    Item item;
    item.position = make(5000, -1000, 7000);
    for (float yaw : {0.0f, -146.0f, 400.0f}) {
        const CameraGoal g = itemGoal(item, yaw);
        EXPECT_FLOAT_EQ(g.yaw, yaw);
        EXPECT_GT(g.pitch, 10.0f); // looking down onto it
        EXPECT_LT(g.pitch, 60.0f);
        const Vec4 body = make(5000, -1512, 7000); // half a standing body above its feet
        const float d = distance(g.position, body);
        EXPECT_GT(d, 1000.0f);
        EXPECT_LT(d, 3000.0f);
        EXPECT_LT(g.position.y, body.y); // above it: y grows downwards
        // Stepping along the view from the camera reaches the body.
        const Vec4 seen = add(g.position, scale(forwardOf(g.yaw, g.pitch), d));
        EXPECT_LT(distance(seen, body), 5.0f) << "yaw " << yaw;
    }
}

TEST(ExplorerGoTo, RoomIsSeenWholeFromAboveItsCentre) {
    Room room;
    room.boundsMin = make(10240, -4096, 20480);
    room.boundsMax = make(10240 + 8192, 0, 20480 + 4096);
    const CameraGoal g = roomGoal(room, 90.0f);
    const Vec4 centre = make(10240 + 4096, -2048, 20480 + 2048);
    const float d = distance(g.position, centre);
    EXPECT_GE(d, 8192.0f * 0.5f); // the wider side fits a 90-degree view
    EXPECT_LT(d, 8192.0f * 2.0f);
    const Vec4 seen = add(g.position, scale(forwardOf(g.yaw, g.pitch), d));
    EXPECT_LT(distance(seen, centre), 5.0f);

    Room empty; // no vertices: its sector grid stands in
    empty.x = 1024, empty.z = 2048, empty.numX = 4, empty.numZ = 2;
    const CameraGoal e = roomGoal(empty, 0.0f);
    const Vec4 grid = make(1024 + 2048, 0, 2048 + 1024);
    const Vec4 seenGrid = add(e.position, scale(forwardOf(e.yaw, e.pitch), distance(e.position, grid)));
    EXPECT_LT(distance(seenGrid, grid), 5.0f);
}

TEST(FlipMap, WhichRoomsAndStaticsAreDrawn) {
    // Room 0 has alternate 1; room 2 names itself; room 3 names a room past the table; room 4
    // has none.
    const int16_t alternates[] = {1, -1, 2, 99, -1};
    Level level;
    for (int16_t a : alternates)
        level.rooms.append(Room{}).alternateRoom = a;
    level.rooms[1].isAlternate = 1;
    level.rooms[2].isAlternate = 1; // what linking does for a room naming itself
    struct Case {
        uint8_t flipped;
        bool statics;
        bool drawn[6]; // rooms 0..4, then one past the table
    } cases[] = {
        {0, false, {true, false, false, true, true, false}}, // today: alternates never drawn
        {0, true, {true, true, true, true, true, false}},    // today: every room's statics
        {1, false, {false, true, true, true, true, false}},  // flipped: the alternate in its place
        {1, true, {false, true, true, true, true, false}},   // statics go with their room
    };
    for (const Case &c : cases) {
        level.showFlipped = c.flipped;
        for (int32_t room = 0; room < 6; ++room)
            EXPECT_EQ(roomDrawn(level, room, c.statics), c.drawn[room])
                << "flipped " << int(c.flipped) << " statics " << c.statics << " room " << room;
    }
    EXPECT_FALSE(roomDrawn(level, -1, false));
}

TEST(FloorTriggers, TriggerFoundPastOtherFunctionsAndNeverPastTheTable) {
    struct Case {
        const char *name;
        std::vector<uint16_t> words; // word 0 is the unused null entry
        int generation;
        bool trigger;
    } cases[] = {
        {"portal then trigger", {0, 0x0001, 5, 0x8004, 0, 0x8000}, 4, true},
        {"slope only", {0, 0x8002, 0x0304}, 4, false},
        {"corner word read as one in generation 3+", {0, 0x0007, 0x0004, 0x8005}, 3, false},
        {"code 7 has no operand in generation 2", {0, 0x0007, 0x8004, 0, 0x8000}, 2, true},
        {"list runs off the table", {0, 0x0001, 5}, 4, false},
        {"end flag before the trigger", {0, 0x8005, 0x8004}, 4, false},
    };
    for (const Case &c : cases) {
        Level level;
        level.generation = c.generation;
        for (uint16_t w : c.words)
            level.floorData.append(w);
        EXPECT_EQ(floorListHasTrigger(level, 1), c.trigger) << c.name;
        EXPECT_FALSE(floorListHasTrigger(level, 0)) << c.name;
        EXPECT_FALSE(floorListHasTrigger(level, 1000)) << c.name;
    }
}

TEST(ExplorerRows, BadReferencesAreShownRawAndMarked) {
    Level level;
    level.generation = 4;
    Room &room = level.rooms.append(Room{});
    room.alternateRoom = 5; // past the table
    room.numX = 1, room.numZ = 1;
    room.sectors.append(Sector{}).floorDataIndex = 40; // past floorData
    RoomStatic s;
    s.meshId = 77; // no mesh link has it
    room.statics.append(s);
    Item item;
    item.room = 3;
    item.movableIndex = 0;
    item.currentAnimation = 9;
    level.items.append(item);
    level.floorData.append(0);

    ExplorerTable rooms, items, statics, triggers;
    buildRoomRows(level, rooms);
    buildItemRows(level, nullptr, items);
    buildStaticRows(level, statics);
    buildTriggerRows(level, triggers);
    ASSERT_EQ(rooms.rows.size(), 1u);
    EXPECT_EQ(rooms.rows[0].cells.back().text, "5!");
    ASSERT_EQ(items.rows.size(), 1u);
    EXPECT_EQ(items.rows[0].cells[2].text, "Type 0");
    EXPECT_EQ(items.rows[0].cells[3].text, "3!");
    EXPECT_EQ(items.rows[0].cells[7].text, "9!");
    ASSERT_EQ(statics.rows.size(), 1u);
    EXPECT_EQ(statics.rows[0].cells[2].text, "77!");
    EXPECT_TRUE(triggers.rows.empty()); // the bad index is not followed
    const SectorSpot spot = sectorSpotAt(level, 0, make(100, 0, 100));
    EXPECT_EQ(spot.sector, 0);
    EXPECT_FALSE(spot.floorDataValid);
    EXPECT_TRUE(floorDataLines(level, spot).empty());
    EXPECT_FALSE(sectorSpotAt(level, 7, make(0, 0, 0)).roomValid);
}

TEST(ExplorerRows, AGridOf65535By65535SectorsIsCountedAndLookedUpWithoutOverflow) {
    Level level;
    level.generation = 1;
    Room &room = level.rooms.append(Room{});
    room.numX = room.numZ = 0xFFFF; // the file claims it; it holds one sector
    room.sectors.append(Sector{});
    ExplorerTable rooms;
    buildRoomRows(level, rooms);
    ASSERT_EQ(rooms.rows.size(), 1u);
    EXPECT_EQ(rooms.rows[0].cells[2].text, "65535 x 65535");
    EXPECT_EQ(rooms.rows[0].cells[2].number, 65535.0 * 65535.0);
    // The far corner's cell number passes int: no sector.
    EXPECT_EQ(sectorSpotAt(level, 0, make(65534.5f * 1024, 0, 65534.5f * 1024)).sector, -1);
    EXPECT_EQ(sectorSpotAt(level, 0, make(100, 0, 100)).sector, 0);
}

TEST(ExplorerRows, SectorsWithATriggerAreListedWithTheirFunctions) {
    Level level;
    level.generation = 4;
    // 0: null; 1: a slope alone; 3: a trigger (type 0) acting on item 5, then a camera switch.
    for (uint16_t w : {0, 0x8002, 0x0304, 0x8004, 0x0000, 0x0005, (1 << 10) | 0x8002})
        level.floorData.append(w);
    Room &room = level.rooms.append(Room{});
    room.x = 2048, room.z = 1024, room.numX = 2, room.numZ = 3;
    const uint16_t indices[] = {0, 1, 3, 0, 0, 3};
    for (uint16_t i : indices)
        room.sectors.append(Sector{}).floorDataIndex = i;
    ExplorerTable t;
    buildTriggerRows(level, t);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].cells[1].text, "2"); // sector 2: column 0, row 2
    EXPECT_EQ(t.rows[0].cells[3].text, "2");
    EXPECT_EQ(t.rows[1].cells[1].text, "5"); // sector 5: column 1, row 2
    EXPECT_EQ(t.rows[1].cells[2].text, "1");
    EXPECT_NE(t.rows[0].cells[5].text.find("Act/Deact Item 5"), std::string::npos) << t.rows[0].cells[5].text;
    EXPECT_NE(t.rows[0].cells[5].text.find("Camera Switch 2"), std::string::npos);
    filterTable(t, "trigger camera");
    EXPECT_EQ(t.shown.size(), 2u);
    filterTable(t, "play sound");
    EXPECT_TRUE(t.shown.empty());
    // The go-to looks at the middle of the sector.
    EXPECT_FLOAT_EQ(t.rows[1].focus.x, 2048 + 1024 + 512);
    EXPECT_FLOAT_EQ(t.rows[1].focus.z, 1024 + 2 * 1024 + 512);
}

} // namespace
