// Keyboard tables of the shell, the pressed rule, key handling of each frame, the keyboard
// camera control and the mouse handlers of the window.
#pragma once

#include <cstdint>

struct EditState;
struct Level;
struct SimState;
struct Engine;
struct Camera;
struct MainWindow;

extern uint8_t KeyState[256];
extern uint8_t PreviousKeyState[256];
extern uint8_t PressedKeys[256];
// Set while a panel takes the typing (the file browser): the view's keys see nothing.
extern bool keyboardMuted;
extern float mouseX, mouseY; // fractions of the 3D area

// Down: byte above 5. Pressed: at least 6 now and at most 4 in the previous snapshot.
inline bool keyDown(const uint8_t *state, int code) { return state[code] > 5; }
inline bool keyPressedBetween(const uint8_t *now, const uint8_t *before, int code) {
    return now[code] >= 6 && before[code] <= 4;
}
// The edge table for the next frame; key 255 is never looked at.
void updatePressedKeys(const uint8_t *now, uint8_t *previous, uint8_t *pressed);

// The V key's frame-rate cycle 60 -> 1000 -> 5 -> 30 -> 60; any other value stays.
int nextFrameRateSetting(int framesPerSecond);

// After the frame's drawing: the shell's snapshot, its bindings and the edge table.
void handleKeys(MainWindow &mainWindow, Engine &engine, Level &level, SimState &sim);
// Escape: drops the edit-mode selection while the free camera shows it; false when there was
// none to drop (Escape then quits).
bool dropShownSelection(Level &level, SimState &sim);
// W, A, S, D and Shift move the engine camera (forward sign f, strafe sign g, multiplier m).
void keyboardCameraControl(Engine &engine, float f, float g, float m);

// Mouse buttons of the handlers: 1 left, 2 middle, 3 right. `buttons` is the set held at the
// event (bit 0 left, bit 1 middle, bit 2 right), including the button just pressed.
enum MouseButtonBits { kLeftButtonBit = 1, kMiddleButtonBit = 2, kRightButtonBit = 4 };

void onKeyDown(MainWindow &mainWindow, int key);
void onMouseDown(MainWindow &mainWindow, int button, int buttons, int x, int y);
void onMouseMove(MainWindow &mainWindow, int buttons, int x, int y);
void onMouseUp(MainWindow &mainWindow, int button, int x, int y);
void onMouseWheel(MainWindow &mainWindow, int delta, int x, int y);

// The arithmetic of the handlers, without a window.
// Pointer fractions of the 3D area below the title bar (`bar` rows, 0 when it is hidden).
void pointerFractions(int x, int y, int clientWidth, int clientHeight, int bar, float &fx, float &fy);
// A left press starts a drag; moves with the left button held turn the view by a whole degree
// per three pixels (truncated toward zero), pitch clamped to -90 .. 90.
void startViewDrag(Camera &camera, int x, int y);
void dragView(Camera &camera, int x, int y);
// The wheel at fraction u of the client width: the left fifth scrolls the first list, the right
// fifth the second, the middle steps the camera 2000 units forward (delta > 0) or back.
void wheelStep(EditState &edit, Camera &camera, int delta, float u);
