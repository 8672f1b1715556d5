// The edit history: recording the edits made in edit mode, undoing and redoing them on the
// level's tables, and the file fields of items and statics that a save writes.
#include "level/level_edits.h"

#include "level/level.h"

// Copies file fields between records and edits, and keeps the history that undo and redo walk. An
// edit is already in the tables when recordEdit takes it in; undoEdit and redoEdit then change the
// tables through applyEdit and step `applied` back or forth. Each of the three also updates the
// maps of current file values, which outlive the edits that fall off the history, so a save still
// finds those values. History and tables must change together, because a placement can only be
// undone while its record is the last in its list.
ItemFields itemFields(const Item &item) {
    ItemFields f;
    f.typeId = item.typeId, f.room = item.room;
    f.x = item.x, f.y = item.y, f.z = item.z;
    f.angle = item.angle, f.intensity1 = item.intensity1, f.intensity2 = item.intensity2;
    f.flags = item.flags;
    return f;
}

StaticFields staticFields(const RoomStatic &s) {
    StaticFields f;
    f.x = s.x, f.y = s.y, f.z = s.z;
    f.rotation = s.rotation, f.intensity1 = s.intensity1, f.intensity2 = s.intensity2, f.meshId = s.meshId;
    return f;
}

// Position and target are set to the same point and the velocity is cleared, so no motion from
// before the call is left pending on the restored item.
void setItemFields(Item &item, const ItemFields &f) {
    item.typeId = f.typeId, item.room = f.room;
    item.x = f.x, item.y = f.y, item.z = f.z;
    item.angle = f.angle, item.intensity1 = f.intensity1, item.intensity2 = f.intensity2;
    item.flags = f.flags;
    item.position = item.targetPosition = Vec4{(float)f.x, (float)f.y, (float)f.z, 0.0f};
    item.velocity = Vec4{};
    // A quarter turn is 16384 units, so -8192 becomes -0.5 * 90 = -45 degrees.
    item.angleDegrees = (float)f.angle * (1.0f / 16384.0f) * 90.0f; // as an item is read
}

void setStaticFields(RoomStatic &s, const StaticFields &f) {
    s.x = f.x, s.y = f.y, s.z = f.z;
    s.rotation = f.rotation, s.intensity1 = f.intensity1, s.intensity2 = f.intensity2, s.meshId = f.meshId;
}

Item placedItem(const Level &level, int32_t movable, const ItemFields &fields) {
    Item item;
    setItemFields(item, fields);
    // An index outside the movables becomes -1, which relinkMovableItem never matches because it
    // returns early for such an index.
    item.movableIndex = level.movables.inRange(movable) ? movable : -1;
    item.spriteSequenceIndex = -1;
    // Lit by the mesh's own light, as an item of intensity -1 in a file is.
    item.colour = Vec4{1.0f, 1.0f, 1.0f, 0.0f};
    item.currentAnimation = -1;
    return item;
}

RoomStatic placedStatic(int32_t mesh, const StaticFields &fields) {
    RoomStatic s;
    setStaticFields(s, fields);
    s.meshIndex = (uint32_t)mesh;
    s.colour = Vec4{1.0f, 1.0f, 1.0f, 0.0f};
    return s;
}

namespace {

// Statics are keyed by room and index together, since a static's index is unique only within its
// room; items need the index alone.
void noteValue(EditHistory &h, const Edit &e, bool after) {
    if (e.onStatic())
        h.statics[{e.room, e.index}] = after ? e.staticAfter : e.staticBefore;
    else
        h.items[e.index] = after ? e.itemAfter : e.itemBefore;
}

void forgetValue(EditHistory &h, const Edit &e) {
    if (e.onStatic())
        h.statics.erase({e.room, e.index});
    else
        h.items.erase(e.index);
}

bool sameRecord(const Edit &a, const Edit &b) { return a.room == b.room && a.index == b.index; }

// A placement is never empty, even if its before and after fields are equal, because it adds a
// record.
bool changesNothing(const Edit &e) {
    return e.kind != EditKind::Place &&
           (e.onStatic() ? e.staticBefore == e.staticAfter : e.itemBefore == e.itemAfter);
}

// The movable's item is the last item of its type, as linking leaves it.
void relinkMovableItem(Level &level, int32_t movable) {
    if (!level.movables.inRange(movable)) return;
    // Starts from the default of a fresh Movable, so a movable whose only item was removed by an
    // undo goes back to its unlinked value.
    uint32_t last = Movable{}.itemIndex;
    for (int32_t i = 0; i < level.items.count(); ++i)
        if (level.items[i].movableIndex == movable) last = (uint32_t)i;
    level.movables[movable].itemIndex = last;
}

DynArray<RoomStatic> *staticsOf(Level &level, int32_t room) {
    return level.rooms.inRange(room) ? &level.rooms[room].statics : nullptr;
}

// Puts the record of `e` into its state before (false) or after (true) the edit. False when
// the tables do not hold the record where the edit left it.
bool applyEdit(Level &level, const Edit &e, bool after) {
    if (e.kind == EditKind::Place) {
        if (e.onStatic()) {
            DynArray<RoomStatic> *statics = staticsOf(level, e.room);
            if (!statics) return false;
            if (!after) {
                // Only the last record may be removed, as taking one from the middle would shift
                // the indices that other edits and the maps refer to. Redo asks for the mirror
                // image: the index must equal the count, so the append lands exactly there.
                if (e.index != statics->count() - 1) return false;
                statics->removeLast();
            } else {
                if (e.index != statics->count()) return false;
                statics->append(placedStatic(e.link, e.staticAfter));
            }
            return true;
        }
        if (!after) {
            if (e.index != level.items.count() - 1) return false;
            level.items.removeLast();
        } else {
            if (e.index != level.items.count()) return false;
            level.items.append(placedItem(level, e.link, e.itemAfter));
        }
        relinkMovableItem(level, e.link);
        return true;
    }
    if (e.onStatic()) {
        DynArray<RoomStatic> *statics = staticsOf(level, e.room);
        if (!statics || !statics->inRange(e.index)) return false;
        setStaticFields((*statics)[e.index], after ? e.staticAfter : e.staticBefore);
        return true;
    }
    if (!level.items.inRange(e.index)) return false;
    setItemFields(level.items[e.index], after ? e.itemAfter : e.itemBefore);
    return true;
}

} // namespace

void recordEdit(EditHistory &h, const Edit &edit) {
    if (edit.kind == EditKind::Move && h.applied > 0) {
        Edit &top = h.edits[h.applied - 1];
        // The top edit keeps its own `before`: a drag from x 0 through 100 to 200 stays one edit,
        // and one undo returns to 0. A placement also absorbs moves of the same pick, so redoing
        // it puts the record where the drag ended. A turn does not, so the move after it becomes
        // an edit of its own.
        if (top.gesture == edit.gesture && sameRecord(top, edit) && top.kind != EditKind::Turn) {
            top.itemAfter = edit.itemAfter;
            top.staticAfter = edit.staticAfter;
            noteValue(h, top, true);
            ++h.revision;
            return;
        }
    }
    // Tested before the resize, so a click that moves nothing does not throw away the edits that
    // could be redone.
    if (changesNothing(edit)) return;
    h.edits.resize(h.applied); // what was undone cannot be redone after a new edit
    h.edits.push_back(edit);
    // With 101 edits the oldest goes and `applied` becomes 100; that edit can no longer be undone.
    if (h.edits.size() > kEditHistoryDepth) h.edits.erase(h.edits.begin());
    h.applied = h.edits.size();
    noteValue(h, edit, true);
    ++h.revision;
}

// Undo raises the revision too, so undoing an edit after a save counts as unsaved.
bool hasUnsavedEdits(const EditHistory &h) { return h.revision != h.savedRevision; }

const Edit *undoEdit(Level &level) {
    EditHistory &h = level.history;
    if (h.applied == 0) return nullptr;
    const Edit &e = h.edits[h.applied - 1];
    if (!applyEdit(level, e, false)) return nullptr;
    // An undone placement has no record left, so its entry must go, or a save would look for a
    // value past the end of the list; redo notes it again.
    if (e.kind == EditKind::Place)
        forgetValue(h, e);
    else
        noteValue(h, e, false);
    --h.applied;
    ++h.revision;
    ++h.gesture; // a drag after an undo is an edit of its own
    // Points into the history's vector, so it holds only until recordEdit next changes that
    // vector.
    return &e;
}

const Edit *redoEdit(Level &level) {
    EditHistory &h = level.history;
    if (h.applied >= h.edits.size()) return nullptr;
    const Edit &e = h.edits[h.applied];
    if (!applyEdit(level, e, true)) return nullptr;
    noteValue(h, e, true);
    ++h.applied;
    ++h.revision;
    ++h.gesture;
    return &e;
}

const char *editKindName(EditKind kind) {
    switch (kind) {
    case EditKind::Move: return "move";
    case EditKind::Turn: return "turn";
    case EditKind::Place: return "placement";
    }
    return "edit";
}
