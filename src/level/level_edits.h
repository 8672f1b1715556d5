// What a save of an edited level needs: the loaded file's bytes, where its editable lists lie,
// and the history of the edits (moves, turns, placements) with their undo and redo.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/dynarray.h"

struct Level;
struct Item;
struct RoomStatic;

// The fields of an item and of a room static as a level file holds them: what a save writes.
struct ItemFields {
    int16_t typeId = 0, room = 0;
    int32_t x = 0, y = 0, z = 0;
    int16_t angle = 0; // 16384 = 90 degrees
    int16_t intensity1 = 0, intensity2 = 0;
    uint16_t flags = 0;
    bool operator==(const ItemFields &) const = default;
};
struct StaticFields {
    int32_t x = 0, y = 0, z = 0;
    uint16_t rotation = 0, intensity1 = 0, intensity2 = 0, meshId = 0;
    bool operator==(const StaticFields &) const = default;
};
ItemFields itemFields(const Item &item);
StaticFields staticFields(const RoomStatic &roomStatic);
// Puts the file fields back into the record, with what is derived from them (position, target
// position, angle in degrees); the run-time state stays.
void setItemFields(Item &item, const ItemFields &fields);
void setStaticFields(RoomStatic &roomStatic, const StaticFields &fields);
// The records a placement appends: an item of movable `movable`, a static of mesh `mesh`.
Item placedItem(const Level &level, int32_t movable, const ItemFields &fields);
RoomStatic placedStatic(int32_t mesh, const StaticFields &fields);

// The loaded file as a save splices into it. Offsets are into the level data: the file, or
// for the fourth generation the inflated level-data chunk.
struct LevelSource {
    DynArray<uint8_t> bytes{0, 2048, 1}; // the file as it was loaded
    ByteString upperPath;                // its path upper-cased: the extension picks the layout
    int32_t itemCountAt = -1;            // the u32 item count, records after it; -1: list cut
    int32_t levelDataAt = -1;            // fourth generation: the level-data chunk's header
};

enum class EditKind : uint8_t { Move, Turn, Place };

// One edit of one record: an item (room -1) or static `index` of room `room`.
struct Edit {
    EditKind kind = EditKind::Move;
    int32_t room = -1;
    int32_t index = -1;
    int32_t link = -1; // a placement: the movable (item) or mesh (static) it was made of
    ItemFields itemBefore, itemAfter;
    StaticFields staticBefore, staticAfter;
    uint32_t gesture = 0; // the pick it was made in: the steps of one drag are one edit
    bool onStatic() const { return room >= 0; }
};

constexpr size_t kEditHistoryDepth = 100;

struct EditHistory {
    std::vector<Edit> edits; // oldest first; the first `applied` are done, the rest undone
    size_t applied = 0;
    uint32_t gesture = 0; // counts the picks
    // The file values of every record an edit touched or placed, as they are now.
    std::map<int32_t, ItemFields> items;
    std::map<std::pair<int32_t, int32_t>, StaticFields> statics;
    uint32_t revision = 0, savedRevision = 0; // unsaved edits while they differ
    const char *refusal = nullptr;            // why the last placement was refused (static text)
    bool diskChangeWarned = false;            // the last save found the file changed on disk
    bool lossWarned = false;                  // leaving was asked about at `lossWarnedRevision`
    uint32_t lossWarnedRevision = 0;
};

// Takes in an edit just made to the level's tables: a move continues the edit of the same
// record made in the same pick; anything undone is forgotten; the oldest edit beyond the
// depth falls off.
void recordEdit(EditHistory &history, const Edit &edit);
// A new pick: what follows is a new edit.
inline void beginGesture(EditHistory &history) { ++history.gesture; }
bool hasUnsavedEdits(const EditHistory &history);

// Undo and redo of the edit before / after the history's point, on the level's tables. Null
// when there was nothing to undo or redo (or the tables no longer hold the record), else the
// edit undone or redone.
const Edit *undoEdit(Level &level);
const Edit *redoEdit(Level &level);
// "move", "turn" or "placement".
const char *editKindName(EditKind kind);
