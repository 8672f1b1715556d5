// Edit mode: picking items, statics and side-list rows with the right mouse button, and
// dragging or placing them on the level (nothing yet).
#pragma once

struct Level;

// A right-button press at pointer fractions (mx, my) of the 3D area below the title bar.
void pickObject(Level &level, float mx, float my);
// A pointer move with the right button held.
void dragObject(Level &level, float mx, float my);
