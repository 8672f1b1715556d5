// Edit mode picking and dragging (does nothing yet).
#include "sim/edit_mode.h"

#include "level/level_guard.h"

// Both run from the mouse handlers, outside any frame's drawing: each holds the tables itself.
void pickObject(Level &level, float, float) {
    LevelReadGuard tables(level);
    if (!tables) return;
}

void dragObject(Level &level, float, float) {
    LevelReadGuard tables(level);
    if (!tables) return;
}
