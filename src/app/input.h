// Key handling of each frame (the key table's actions), the keyboard camera control and the
// mouse handlers of the window.
#pragma once

#include <cstdint>

#include "app/key_table.h"

struct EditState;
struct Level;
struct SimState;
struct Engine;
struct Camera;
struct MainWindow;
struct Panels;

// The V key's frame-rate cycle 60 -> 1000 -> 5 -> 30 -> 60; any other value stays.
int nextFrameRateSetting(int framesPerSecond);

// What the frame's key presses ask of the loop and the world step.
struct KeyEffects {
    bool turnSelection = false, cycleGizmo = false; // edit mode: Alt, Ctrl
    bool toggleMipMapping = false;
    int resolutionStep = 0; // +1 next, -1 previous render resolution
};
// The frame's one keyboard snapshot; nothing while the file browser or a panel's text field has
// the keys.
void readFrameKeys(FrameKeys &keys, const Panels &panels);
// Runs every binding of the key table whose key was pressed this frame.
KeyEffects handleKeys(const FrameKeys &keys, MainWindow &mainWindow, Engine &engine, Level &level,
                      SimState &sim);
// Escape: drops the edit-mode selection while the free camera shows it; false when there was
// none to drop (Escape then quits).
bool dropShownSelection(Level &level, SimState &sim);
// W, A, S, D, Q, E and Shift move the camera (forward sign f, strafe sign g, multiplier m).
void keyboardCameraControl(const FrameKeys &keys, Camera &camera, float f, float g, float m);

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
// Whether the pointer fractions (u, v) of the 3D area fall on the help panel as it is drawn with
// `helpFade` (0 in place, 1 slid out below the view) in a view of `aspect` (width / height).
bool helpPanelContains(float u, float v, float helpFade, float aspect = 16.0f / 9);
// The wheel at fraction u of the client width: the left fifth scrolls the first list, the right
// fifth the second, the middle steps the camera 2000 units forward (delta > 0) or back.
void wheelStep(EditState &edit, Camera &camera, int delta, float u);
