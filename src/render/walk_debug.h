// What walk mode shows of the character's ground: the sector grid and height points (Ctrl + D
// or F1) and the floor-data lines of the sector under it (left Ctrl + T).
#pragma once

struct Engine;
struct Level;
struct SimState;
struct ViewState;

// Draws what the view asks for while the character walks; nothing without a character.
void drawWalkDebug(Level &level, const SimState &sim, const ViewState &view, Engine &engine);
