// Left Ctrl + Z and Left Ctrl + Y of edit mode: the last edit undone or redone on the shown
// level, and the status line that names it; the question before unsaved edits are left.
#pragma once

#include <cstddef>

struct Level;
struct EditState;

// Undoes (redoes) the level's last (next) edit and writes what was done into `out`: "Undone:
// move of item 3", "Redone: placement of static 2 in room 1", or "Nothing to undo". The
// selection is dropped: its box would stand where the record no longer is. False when nothing
// changed (also while a load holds the tables).
bool undoLastEdit(Level &level, EditState &edit, char *out, size_t size);
bool redoLastEdit(Level &level, EditState &edit, char *out, size_t size);

// Escape, the title bar's "X", a dropped or opened level: with edits not saved the first of
// them is held and this names what to do ("Unsaved edits - Escape again to quit, Ctrl + S to
// save"; for a load, open it again); the same again right after goes on (null). Null when
// nothing is unsaved, or while a load holds the tables.
const char *holdForUnsavedEdits(Level &level, bool quitting);
