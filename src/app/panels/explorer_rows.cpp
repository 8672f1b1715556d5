// The explorer's row builders and the go-to goal.
#include "app/panels/explorer_rows.h"

#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "level/level.h"
#include "sim/collision.h"
#include "sim/floor_data.h"
#include "sim/floor_triggers.h"

namespace {

constexpr float kGoToPitch = 30.0f; // degrees down onto the thing
// Distances in world units from the camera to the thing looked at. A sector is 1024 units wide, so
// these are one and a half sectors and two sectors.
constexpr float kItemReach = 1536.0f, kStaticReach = 1536.0f, kSectorReach = 2048.0f;

// Pads to at least four digits and hands the plain number over beside the text: 0x12 with the
// suffix " alternate" reads "0x0012 alternate".
ExplorerCell hexCell(unsigned value, const char *suffix = "") {
    return numberTextCell(formatString("0x%04X%s", value, suffix), value);
}

// Only x goes along as the cell's number; y and z exist in the text alone.
ExplorerCell positionCell(long long x, long long y, long long z) {
    return numberTextCell(formatString("%lld, %lld, %lld", x, y, z), static_cast<double>(x));
}

// A room index counts as valid when either room table has it. sectorOf and roomGrid look in
// `rooms` first and then in `roomsTRC`; they have to keep the same order, or the grid of one room
// would be used with the sectors of another.
bool roomIndexValid(const Level &level, int32_t room) {
    return level.rooms.inRange(room) || level.roomsTRC.inRange(room);
}

// A quarter turn is 16384 raw units, so 8192 gives 45 degrees and 32768 gives 180.
float degreesOf(long long raw) { return static_cast<float>(raw) * 90.0f / 16384.0f; }

template <class T> long long countOf(const DynArray<T> &table) { return table.count(); }

// The mesh link named by a static's mesh id, -1 when none has that id.
int32_t meshLinkWithId(const Level &level, uint32_t id) {
    // The id is not an index into the table, hence the search. The first link with the id wins.
    for (int32_t i = 0; i < level.meshLinks.count(); ++i)
        if (level.meshLinks[i].id == id) return i;
    return -1;
}

// Appends one row and serves both room tables, whose statics have the same type. The cells have to
// follow the column order set in buildStaticRows. A mesh id that no link carries is still shown,
// but as an invalid cell.
void staticRow(const Level &level, int32_t room, int32_t index, const RoomStatic &s, ExplorerTable &table) {
    ExplorerRow row;
    row.thing = ExplorerThing::Static, row.index = index, row.room = room;
    row.cells.push_back(numberCell(room));
    row.cells.push_back(numberCell(index));
    row.cells.push_back(meshLinkWithId(level, s.meshId) >= 0 ? numberCell(s.meshId) : invalidCell(s.meshId));
    row.cells.push_back(positionCell(s.x, s.y, s.z));
    row.cells.push_back(numberTextCell(formatString("%.0f", degreesOf(s.rotation)), s.rotation));
    // y grows downwards, so subtracting 256 aims above the static's origin: a static at y 1000 is
    // looked at at y 744.
    row.focus = make(static_cast<float>(s.x), static_cast<float>(s.y) - 256.0f, static_cast<float>(s.z));
    row.reach = kStaticReach;
    table.rows.push_back(std::move(row));
}

// Returns null for an unknown room as well as for a sector past the room's table; buildTriggerRows
// relies on the latter to end its loop. The pointer leads into the level's own table, so it must
// not be kept once that table changes.
const Sector *sectorOf(const Level &level, int32_t room, int32_t sector) {
    if (level.rooms.inRange(room)) {
        const Room &r = level.rooms[room];
        return r.sectors.inRange(sector) ? &r.sectors[sector] : nullptr;
    }
    if (level.roomsTRC.inRange(room)) {
        const RoomTRC &r = level.roomsTRC[room];
        return r.sectors.inRange(sector) ? &r.sectors[sector] : nullptr;
    }
    return nullptr;
}

// Rows and columns of a room's grid: a cell is sector (x * numZ + z).
void roomGrid(const Level &level, int32_t room, int32_t &numX, int32_t &numZ, float &ox, float &oz) {
    // A room in neither table keeps these zeros: a grid without cells, in which no position can
    // lie. For a known room, ox and oz are the world position of the grid's corner.
    numX = numZ = 0, ox = oz = 0;
    if (level.rooms.inRange(room)) {
        const Room &r = level.rooms[room];
        numX = r.numX, numZ = r.numZ, ox = static_cast<float>(r.x), oz = static_cast<float>(r.z);
    } else if (level.roomsTRC.inRange(room)) {
        const RoomTRC &r = level.roomsTRC[room];
        numX = r.numX, numZ = r.numZ, ox = r.roomX, oz = r.roomZ;
    }
}

// Callback for listFloorData. `context` has to point to a vector of strings, as the cast cannot
// check it. The text is copied into the vector, so the caller's buffer may be reused afterwards.
void collectLine(void *context, float, float, const char *text) {
    static_cast<std::vector<std::string> *>(context)->push_back(text);
}

} // namespace

// Lists both room tables one after the other. Each row pushes nine cells, one per column, in the
// order of the headings. `index` is the place in the row's own table, and `thing` tells which
// table that is; after the sort, the row's position says neither.
void buildRoomRows(const Level &level, ExplorerTable &table) {
    table.columns = {"Room",    "Position", "Sectors", "Vertices", "Faces",
                     "Portals", "Lights",   "Flags",   "Alternate"};
    table.rows.clear();
    for (int32_t i = 0; i < level.rooms.count(); ++i) {
        const Room &r = level.rooms[i];
        ExplorerRow row;
        row.thing = ExplorerThing::Room, row.index = i;
        row.cells.push_back(numberCell(i));
        row.cells.push_back(numberTextCell(formatString("%d, %d", r.x, r.z), r.x));
        // The number beside the text is the area. It is multiplied in 64 bits because two sides of
        // 65535 give 4294836225, which does not fit an int.
        row.cells.push_back(numberTextCell(formatString("%d x %d", r.numX, r.numZ),
                                           static_cast<double>(int64_t{r.numX} * r.numZ)));
        row.cells.push_back(numberCell(countOf(r.geometry.vertices)));
        row.cells.push_back(numberCell(countOf(r.geometry.faces)));
        row.cells.push_back(numberCell(countOf(r.portals)));
        row.cells.push_back(numberCell(countOf(r.lights)));
        row.cells.push_back(hexCell(r.flags, r.isAlternate == 1 ? " alternate" : ""));
        // -1 means that the room has no alternate. A room that names itself or an index outside
        // `rooms` gets an invalid cell, so the bad value stays visible.
        if (r.alternateRoom == -1)
            row.cells.push_back(textCell("none"));
        else if (r.alternateRoom != i && level.rooms.inRange(r.alternateRoom))
            row.cells.push_back(numberCell(r.alternateRoom));
        else
            row.cells.push_back(invalidCell(r.alternateRoom));
        table.rows.push_back(std::move(row));
    }
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i) {
        const RoomTRC &r = level.roomsTRC[i];
        // The geometry of these rooms is split into layers, so the totals are summed over all of
        // them.
        long long vertices = 0, faces = 0;
        for (const RoomLayer &layer : r.layers)
            vertices += layer.vertices.count(), faces += layer.faces.count();
        ExplorerRow row;
        row.thing = ExplorerThing::RoomTRC, row.index = i;
        row.cells.push_back(numberCell(i));
        row.cells.push_back(numberTextCell(formatString("%.0f, %.0f", r.roomX, r.roomZ), r.roomX));
        row.cells.push_back(numberTextCell(formatString("%d x %d", r.numX, r.numZ),
                                           static_cast<double>(int64_t{r.numX} * r.numZ)));
        row.cells.push_back(numberCell(vertices));
        row.cells.push_back(numberCell(faces));
        row.cells.push_back(numberCell(countOf(r.portals)));
        row.cells.push_back(numberCell(r.lightCount));
        // Two dashes fill the Flags and Alternate columns, which keeps the row at nine cells.
        row.cells.push_back(textCell("-"));
        row.cells.push_back(textCell("-"));
        table.rows.push_back(std::move(row));
    }
    // Sorts by the column and direction already stored in the table, so a rebuild keeps the chosen
    // order.
    sortTable(table, table.sortColumn, table.ascending);
}

// Refills `row` from scratch, so it can refresh one existing row as well as serve buildItemRows.
// `index` is not checked here: the caller has to pass one that exists in `level.items`.
void buildItemRow(const Level &level, TypeNameFunction typeName, int32_t index, ExplorerRow &row) {
    const Item &item = level.items[index];
    row = ExplorerRow{};
    row.thing = ExplorerThing::Item, row.index = index;
    row.cells.push_back(numberCell(index));
    row.cells.push_back(numberCell(item.typeId));
    // Both the function and the name it returns may be null. An item of type 12 then reads "Type
    // 12".
    const char *name = typeName ? typeName(item.typeId) : nullptr;
    row.cells.push_back(name ? textCell(name) : textCell(formatString("Type %d", item.typeId)));
    row.cells.push_back(roomIndexValid(level, item.room) ? numberCell(item.room) : invalidCell(item.room));
    const Vec4 &p = item.position;
    // Item positions are floats. They are rounded to the nearest unit, not cut: 1023.6 is shown as
    // 1024.
    row.cells.push_back(positionCell(std::lround(p.x), std::lround(p.y), std::lround(p.z)));
    row.cells.push_back(numberTextCell(formatString("%.0f", item.angleDegrees), item.angleDegrees));
    row.cells.push_back(hexCell(item.flags));
    if (item.movableIndex < 0)
        row.cells.push_back(textCell("-")); // a sprite or an unknown type plays no animation
    else if (level.animations.inRange(item.currentAnimation))
        row.cells.push_back(numberCell(item.currentAnimation));
    else
        row.cells.push_back(invalidCell(item.currentAnimation));
    row.focus = make(p.x, p.y - 512.0f, p.z); // y grows downwards: the middle of a standing body
    row.reach = kItemReach;
}

void buildItemRows(const Level &level, TypeNameFunction typeName, ExplorerTable &table) {
    table.columns = {"Item", "Type", "Name", "Room", "Position", "Angle", "Flags", "Animation"};
    // The rows are resized, not cleared, because buildItemRow overwrites each one completely. Row
    // i belongs to item i only until the sort below.
    table.rows.resize(static_cast<size_t>(level.items.count()));
    for (int32_t i = 0; i < level.items.count(); ++i)
        buildItemRow(level, typeName, i, table.rows[static_cast<size_t>(i)]);
    sortTable(table, table.sortColumn, table.ascending);
}

void buildStaticRows(const Level &level, ExplorerTable &table) {
    table.columns = {"Room", "Static", "Mesh id", "Position", "Rotation"};
    // staticRow only appends, so without this a rebuild would list the statics twice.
    table.rows.clear();
    for (int32_t r = 0; r < level.rooms.count(); ++r)
        for (int32_t i = 0; i < level.rooms[r].statics.count(); ++i)
            staticRow(level, r, i, level.rooms[r].statics[i], table);
    for (int32_t r = 0; r < level.roomsTRC.count(); ++r)
        for (int32_t i = 0; i < level.roomsTRC[r].statics.count(); ++i)
            staticRow(level, r, i, level.roomsTRC[r].statics[i], table);
    sortTable(table, table.sortColumn, table.ascending);
}

// Makes one row for each sector whose floor data holds a trigger. The focus is the middle of the
// sector at floor height: with the room's corner at 10240 and x 2, that is 10240 + 2048 + 512 =
// 12800.
void buildTriggerRows(const Level &level, ExplorerTable &table) {
    table.columns = {"Room", "Sector", "X", "Z", "Floor data", "Functions"};
    table.rows.clear();
    // The larger count covers both tables; the helpers find out which of them holds a given room.
    const int32_t roomCount = std::max(level.rooms.count(), level.roomsTRC.count());
    std::vector<std::string> lines;
    for (int32_t room = 0; room < roomCount; ++room) {
        int32_t numX, numZ;
        float ox, oz;
        roomGrid(level, room, numX, numZ, ox, oz);
        for (int32_t sector = 0;; ++sector) {
            const Sector *s = sectorOf(level, room, sector);
            // The only end of the loop: sectors are walked until the room's table runs out,
            // whatever numX and numZ say.
            if (!s) break;
            // An index past the table names no list: it is never followed.
            if (s->floorDataIndex >= level.floorData.count() ||
                !floorListHasTrigger(level, s->floorDataIndex))
                continue;
            // Undoes sector = x * numZ + z: with numZ 5, sector 13 is x 2, z 3. The test avoids a
            // division by zero when a room has sectors but a numZ of 0.
            const int32_t x = numZ > 0 ? sector / numZ : 0, z = numZ > 0 ? sector % numZ : 0;
            ExplorerRow row;
            row.thing = ExplorerThing::Sector, row.index = sector, row.room = room;
            row.cells.push_back(numberCell(room));
            row.cells.push_back(numberCell(sector));
            row.cells.push_back(numberCell(x));
            row.cells.push_back(numberCell(z));
            row.cells.push_back(numberCell(s->floorDataIndex));
            // The vector is shared by all sectors, so the lines of the previous one have to go
            // first.
            lines.clear();
            listFloorData(level, s->floorDataIndex, collectLine, &lines);
            std::string text = "Trigger";
            for (const std::string &line : lines)
                text += " | " + line;
            row.cells.push_back(textCell(std::move(text)));
            // The floor byte counts clicks of 256 units.
            row.focus =
                make(ox + static_cast<float>(x) * 1024.0f + 512.0f, static_cast<float>(s->floor) * 256.0f,
                     oz + static_cast<float>(z) * 1024.0f + 512.0f);
            row.reach = kSectorReach;
            table.rows.push_back(std::move(row));
        }
    }
    sortTable(table, table.sortColumn, table.ascending);
}

// Fills the spot in stages and returns at the first one that fails; the later fields then keep
// their defaults. A position outside the grid still reports its x and z, but no sector.
SectorSpot sectorSpotAt(const Level &level, int32_t room, Vec4 position) {
    SectorSpot spot;
    spot.room = room;
    spot.roomValid = roomIndexValid(level, room);
    if (!spot.roomValid) return spot;
    int32_t numX, numZ;
    float ox, oz;
    roomGrid(level, room, numX, numZ, ox, oz);
    // Rounds down before the cast, which alone would cut towards zero. A position 100 units before
    // the corner gives -1 and is rejected below, where a plain cast would give 0 and place it in
    // the first cell.
    spot.x = static_cast<int32_t>(std::floor((position.x - ox) / 1024.0f));
    spot.z = static_cast<int32_t>(std::floor((position.z - oz) / 1024.0f));
    if (spot.x < 0 || spot.z < 0 || spot.x >= numX || spot.z >= numZ) return spot;
    const int64_t sector = int64_t{spot.x} * numZ + spot.z; // a grid of 65535 x 65535 passes int
    const Sector *s = sector <= INT32_MAX ? sectorOf(level, room, static_cast<int32_t>(sector)) : nullptr;
    spot.sector = static_cast<int32_t>(sector);
    // A grid can promise more cells than the sector table holds. The number set above is then
    // taken back to -1.
    if (!s) {
        spot.sector = -1;
        return spot;
    }
    // The index is stored even when it lies past the table, so it can still be shown;
    // floorDataValid tells whether it may be followed.
    spot.floorDataIndex = s->floorDataIndex;
    spot.floorDataValid = s->floorDataIndex < level.floorData.count();
    return spot;
}

std::vector<std::string> floorDataLines(const Level &level, const SectorSpot &spot) {
    std::vector<std::string> lines;
    // Has to come before the cast below, which would turn -1 into 4294967295. The result is empty
    // for a spot without usable floor data.
    if (spot.floorDataIndex < 0 || !spot.floorDataValid) return lines;
    listFloorData(level, static_cast<uint32_t>(spot.floorDataIndex), collectLine, &lines);
    return lines;
}

// Keeps the current yaw, so the camera does not swing round, and sets the pitch to 30 degrees.
// With yaw 0 and a reach of 1536, forward is about (0, 0.5, -0.866): the camera ends 768 units
// above the focus, as y grows downwards, and about 1330 further along z.
CameraGoal goalLookingAt(Vec4 focus, float reach, float currentYaw) {
    CameraGoal goal;
    goal.yaw = currentYaw, goal.pitch = kGoToPitch;
    // The goal holds degrees, while std::sin and std::cos take radians.
    const float yaw = currentYaw * kPiApprox / 180.0f, pitch = kGoToPitch * kPiApprox / 180.0f;
    // The view looks along (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch), as the camera's
    // own forward: step back from the focus against it.
    const Vec4 forward =
        make(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
    goal.position = subtract(focus, scale(forward, reach));
    // The step back concerns x, y and z only; w is taken from the focus, whatever the arithmetic
    // above left in it.
    goal.position.w = focus.w;
    return goal;
}

// Uses the same focus and reach as the row from buildItemRow, so a change to one belongs in the
// other too.
CameraGoal itemGoal(const Item &item, float currentYaw) {
    const Vec4 &p = item.position;
    return goalLookingAt(make(p.x, p.y - 512.0f, p.z), kItemReach, currentYaw);
}

namespace {
// A room seen whole: far enough back that its wider side fits the 90-degree view.
CameraGoal boxGoal(Vec4 low, Vec4 high, float currentYaw) {
    const Vec4 centre = scale(add(low, high), 0.5f);
    // Only the sides along x and z count, not the height. A room 8192 wide is seen from 6144 units
    // away; one 2048 wide would give 1536 and is raised to kSectorReach.
    const float wide = std::max(high.x - low.x, high.z - low.z);
    return goalLookingAt(centre, std::max(kSectorReach, wide * 0.75f), currentYaw);
}
} // namespace

CameraGoal roomGoal(const Room &room, float currentYaw) {
    // An extent along one of the two axes is enough to trust the bounds. Only when both are flat
    // or inverted does the sector grid take over.
    if (room.boundsMax.x > room.boundsMin.x || room.boundsMax.z > room.boundsMin.z)
        return boxGoal(room.boundsMin, room.boundsMax, currentYaw);
    // No vertices: the sector grid at the height the file gives.
    const float x = static_cast<float>(room.x), z = static_cast<float>(room.z);
    // A grid of 4 x 3 sectors is 4096 units wide and gives a reach of 3072. The order of yTop and
    // yBottom does not matter, since boxGoal uses the heights only for their middle.
    return boxGoal(make(x, static_cast<float>(room.yTop), z),
                   make(x + room.numX * 1024.0f, static_cast<float>(room.yBottom), z + room.numZ * 1024.0f),
                   currentYaw);
}

CameraGoal roomGoalTRC(const RoomTRC &room, float currentYaw) {
    if (room.boundsMax.x > room.boundsMin.x || room.boundsMax.z > room.boundsMin.z)
        return boxGoal(room.boundsMin, room.boundsMax, currentYaw);
    // No height is used for these rooms here, so without bounds the camera looks at the middle of
    // the grid at y 0.
    return boxGoal(make(room.roomX, 0, room.roomZ),
                   make(room.roomX + room.numX * 1024.0f, 0, room.roomZ + room.numZ * 1024.0f), currentYaw);
}
