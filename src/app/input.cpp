// Key handling and the form's mouse handlers.
#include "app/input.h"

#include "app/camera.h"
#include "app/form.h"
#include "engine/engine.h"
#include "level/level.h"
#include "level/shell_settings.h"
#include "platform/platform.h"
#include "platform/vk_codes.h"
#include "sim/character_control.h"

#include <cstdlib>

uint8_t KeyState[256];
uint8_t PreviousKeyState[256];
uint8_t PressedKeys[256];
float mouseX = 0, mouseY = 0;

void updatePressedKeys(const uint8_t *now, uint8_t *previous, uint8_t *pressed) {
    for (int k = 0; k < 255; ++k) {
        pressed[k] = keyPressedBetween(now, previous, k) ? 1 : 0;
        previous[k] = now[k];
    }
}

void handleKeys(TForm1 &form, Engine &engine, Level &level) {
    readKeyboard(KeyState, kShellKeys);
    auto pressed = [](int k) { return keyPressedBetween(KeyState, PreviousKeyState, k); };
    if (pressed(VK_F1)) level.showSectorDebug ^= 1;
    for (int unit = 0; unit < 4; ++unit)
        if (pressed(vkDigit(unit + 1)))
            shell.textureUnitEnables[unit].store(shell.textureUnitEnables[unit] ^ 1);
    setTextureUnits(engine, shell.textureUnitEnables[0], shell.textureUnitEnables[1],
                    shell.textureUnitEnables[2], shell.textureUnitEnables[3]);
    if (keyDown(KeyState, VK_LCONTROL) && pressed('T')) level.showDebugText ^= 1;
    if (pressed('C')) {
        if (level.walkBlend <= 0.9f) {
            level.walkMode = 1.0f;
        } else {
            level.walkMode = 0.0f;
            placeCharacterAtCamera(level);
        }
    }
    if (level.walkMode > 0.0001f) {
        if (keyDown(KeyState, VK_LCONTROL) && pressed('D')) level.showSectorDebug ^= 1;
        controlCharacter(level, KeyState);
    }
    if (pressed(VK_ESCAPE)) FormClose(form);
    if (keyDown(KeyState, VK_MENU) && pressed(VK_RETURN)) toggleFullScreen(form);
    updatePressedKeys(KeyState, PreviousKeyState, PressedKeys);
}

void keyboardCameraControl(Engine &engine, float f, float g, float m) {
    uint8_t keys[256];
    readKeyboard(keys, -1); // a plain look at the keys: the latches belong to the snapshots
    if (keyDown(keys, VK_SHIFT)) m *= 10;
    float s = engine.camera.speed * m;
    if (keyDown(keys, 'W')) moveCamera(engine.camera, -s * f);
    if (keyDown(keys, 'S')) moveCamera(engine.camera, s * f);
    if (keyDown(keys, 'A')) strafeCamera(engine.camera, -s * g);
    if (keyDown(keys, 'D')) strafeCamera(engine.camera, s * g);
}

void FormKeyDown(TForm1 &, int) { shell.keyShow = 30; }

static void pointerFractions(TForm1 &form, int x, int y) {
    int width = 0, height = 0;
    clientSize(form, width, height);
    int bar = form.panel1Visible ? form.panel1Height : 0;
    mouseX = width > 0 ? static_cast<float>(x) / width : 0;
    mouseY = height - bar > 0 ? static_cast<float>(y - bar) / (height - bar) : 0;
}

// Drag steps are whole degrees per three pixels, truncated toward zero.
static int thirds(int v) { return -v / 3; }

void FormMouseDown(TForm1 &form, int button, int x, int y) {
    pointerFractions(form, x, y);
    Camera &camera = form.engine->camera;
    if (button == 1) {
        shell.leftButtonHeld = 10;
        camera.dragYawBase = camera.targetYaw + thirds(x);
        camera.dragPitchBase = camera.targetPitch - thirds(y);
    } else if (button == 3) {
        shell.rightButtonHeld = 10;
    }
}

void FormMouseMove(TForm1 &form, int buttons, int x, int y) {
    pointerFractions(form, x, y);
    shell.moveShow = 10;
    Camera &camera = form.engine->camera;
    if (buttons & 1) {
        camera.targetYaw = camera.dragYawBase - thirds(x);
        camera.targetPitch = thirds(y) + camera.dragPitchBase;
        if (camera.targetPitch < -90) camera.targetPitch = -90;
        if (camera.targetPitch > 90) camera.targetPitch = 90;
    }
    if (buttons & 4) shell.rightButtonHeld = 10;
}

void FormMouseUp(TForm1 &, int button, int, int) {
    if (button == 1) shell.leftButtonHeld = 0;
    if (button == 3) shell.rightButtonHeld = 0;
}

void FormMouseWheel(TForm1 &form, int delta, int x, int) {
    shell.wheelShow = 30;
    int width = 0, height = 0;
    clientSize(form, width, height);
    float u = width > 0 ? static_cast<float>(x) / width : 0;
    Level &level = *form.level;
    float step = delta > 0 ? 300.0f : -300.0f;
    if (u < 0.2f)
        level.scrollTarget1 += step;
    else if (u <= 0.8f)
        moveCamera(form.engine->camera, delta > 0 ? -2000.0f : 2000.0f);
    else
        level.scrollTarget2 += step;
}
