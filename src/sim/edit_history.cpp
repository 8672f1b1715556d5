// Undo and redo as the user asks for them: the history's step on the tables under the read
// guard, the selection let go and a line for the status line.
#include "sim/edit_history.h"

#include <cstdio>

#include "level/level_guard.h"
#include "sim/edit_mode.h"

namespace {

void describe(const Edit &e, const char *done, char *out, size_t size) {
    if (e.onStatic())
        std::snprintf(out, size, "%s: %s of static %d in room %d", done, editKindName(e.kind), e.index,
                      e.room);
    else
        std::snprintf(out, size, "%s: %s of item %d", done, editKindName(e.kind), e.index);
}

bool step(Level &level, EditState &edit, bool undo, char *out, size_t size) {
    if (size == 0) return false;
    LevelReadGuard tables(level);
    const Edit *done = tables ? (undo ? undoEdit(level) : redoEdit(level)) : nullptr;
    if (!done) {
        std::snprintf(out, size, "%s", undo ? "Nothing to undo" : "Nothing to redo");
        return false;
    }
    dropSelection(edit);
    describe(*done, undo ? "Undone" : "Redone", out, size);
    return true;
}

} // namespace

bool undoLastEdit(Level &level, EditState &edit, char *out, size_t size) {
    return step(level, edit, true, out, size);
}

bool redoLastEdit(Level &level, EditState &edit, char *out, size_t size) {
    return step(level, edit, false, out, size);
}

const char *holdForUnsavedEdits(Level &level, bool quitting) {
    // While a load runs, the level that had the edits is gone already.
    LevelReadGuard tables(level);
    if (!tables) return nullptr;
    EditHistory &h = level.history;
    if (!hasUnsavedEdits(h) || (h.lossWarned && h.lossWarnedRevision == h.revision)) return nullptr;
    // Asked once per state of the edits: an edit made after the question asks again.
    h.lossWarned = true;
    h.lossWarnedRevision = h.revision;
    return quitting ? "Unsaved edits - Escape again to quit, Ctrl + S to save"
                    : "Unsaved edits - open the level again to leave them, Ctrl + S to save";
}
