// Keyboard tables of the shell, the pressed rule, key handling of each frame, the keyboard
// camera control and the mouse handlers of the form.
#pragma once

#include <cstdint>

struct Level;
struct Engine;
struct TForm1;

extern uint8_t KeyState[256];
extern uint8_t PreviousKeyState[256];
extern uint8_t PressedKeys[256];
extern float mouseX, mouseY; // fractions of the 3D area

// Down: byte above 5. Pressed: at least 6 now and at most 4 in the previous snapshot.
inline bool keyDown(const uint8_t *state, int code) { return state[code] > 5; }
inline bool keyPressedBetween(const uint8_t *now, const uint8_t *before, int code) {
    return now[code] >= 6 && before[code] <= 4;
}
// The edge table for the next frame; key 255 is never looked at.
void updatePressedKeys(const uint8_t *now, uint8_t *previous, uint8_t *pressed);

// Frame step 26: snapshot, shell bindings, character control, edge table.
void handleKeys(TForm1 &form, Engine &engine, Level &level);
// W, A, S, D and Shift move the engine camera (forward sign f, strafe sign g, multiplier m).
void keyboardCameraControl(Engine &engine, float f, float g, float m);

void FormKeyDown(TForm1 &form, int key);
void FormMouseDown(TForm1 &form, int button, int x, int y);
void FormMouseMove(TForm1 &form, int buttons, int x, int y);
void FormMouseUp(TForm1 &form, int button, int x, int y);
void FormMouseWheel(TForm1 &form, int delta, int x, int y);
