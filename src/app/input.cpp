// Key handling and the window's mouse handlers.
#include "app/input.h"

#include <cstring>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/panels/inspector_panel.h"
#include "app/panels/level_explorer.h"
#include "app/panels/panels.h"
#include "app/profiler_overlay.h"
#include "app/shell_settings.h"
#include "base/key_codes.h"
#include "engine/engine.h"
#include "level/level.h"
#include "level/level_guard.h"
#include "platform/platform.h"
#include "render/object_type_names.h"
#include "sim/camera.h"
#include "sim/character_control.h"
#include "sim/edit_mode.h"
#include "sim/sim_state.h"

uint8_t KeyState[256];
uint8_t PreviousKeyState[256];
bool keyboardMuted = false;
uint8_t PressedKeys[256];
float mouseX = 0, mouseY = 0;

void updatePressedKeys(const uint8_t *now, uint8_t *previous, uint8_t *pressed) {
    for (int k = 0; k < 255; ++k) {
        pressed[k] = keyPressedBetween(now, previous, k) ? 1 : 0;
        previous[k] = now[k];
    }
}

int nextFrameRateSetting(int framesPerSecond) {
    switch (framesPerSecond) {
    case 60: return 1000;
    case 1000: return 5;
    case 5: return 30;
    case 30: return 60;
    default: return framesPerSecond;
    }
}

void handleKeys(MainWindow &mainWindow, Engine &engine, Level &level, SimState &sim) {
    readKeyboard(KeyState, kShellKeys);
    if (keyboardMuted || panelsTakeKeys(gPanels))
        std::memset(KeyState, 0, sizeof KeyState); // a panel takes the keys
    // Every binding here reacts in this frame: it compares the two snapshots directly.
    auto pressed = [](int k) { return keyPressedBetween(KeyState, PreviousKeyState, k); };
    ViewState &view = shell.view;
    if (pressed(vkF(1))) view.showSectorDebug ^= 1;
    for (int unit = 0; unit < 4; ++unit)
        if (pressed(vkDigit(unit + 1)))
            shell.textureUnitEnables[unit].store(shell.textureUnitEnables[unit] ^ 1);
    setTextureUnits(engine, shell.textureUnitEnables[0], shell.textureUnitEnables[1],
                    shell.textureUnitEnables[2], shell.textureUnitEnables[3]);
    if (pressed('V')) shell.frameRateCap = nextFrameRateSetting(shell.frameRateCap);
    if (keyDown(KeyState, VK_LCONTROL) && pressed('T')) view.showDebugText ^= 1;
    if (pressed('I')) toggleInspectorPanel(gPanels.inspector, level);
    if (pressed('L')) toggleLevelExplorer(gPanels.explorer);
    if (pressed('C')) {
        if (sim.walkBlend <= 0.9f) {
            sim.walkMode = 1.0f;
        } else {
            sim.walkMode = 0.0f;
            if (LevelReadGuard tables(level); tables) placeCharacterAtCamera(level, engine.camera);
        }
    }
    if (sim.walkMode > 0.0001f && keyDown(KeyState, VK_LCONTROL) && pressed('D')) view.showSectorDebug ^= 1;
    if (pressed(VK_ESCAPE) && !dropShownSelection(level, sim)) onWindowClose(mainWindow);
    if (keyDown(KeyState, VK_MENU) && pressed(VK_RETURN)) toggleFullScreen(mainWindow);
    updatePressedKeys(KeyState, PreviousKeyState, PressedKeys);
}

// The name of an item type for the selection message (fourth-generation levels name their
// object ids); null gives the number alone.
static const char *selectionTypeName(const Level &level, int32_t typeId) {
    return level.generation == 4 ? objectTypeName(typeId) : nullptr;
}

// Two buffers in turn: the status line may still point at the previous message.
static void showSelectionMessage(Level &level, const EditState &e) {
    static char texts[2][160];
    static int next = 0;
    LevelReadGuard tables(level);
    if (!tables) return;
    const char *typeName = level.items.inRange(e.selectedItem)
                               ? selectionTypeName(level, level.items[e.selectedItem].typeId)
                               : nullptr;
    char *text = texts[next];
    next ^= 1;
    describeSelection(level, e, typeName, text, sizeof texts[0]);
    showMessage(text);
}

bool dropShownSelection(Level &level, SimState &sim) {
    // In walk mode the selection is not drawn: Escape there quits as it always did.
    if (sim.walkBlend >= 0.95f) return false;
    LevelReadGuard tables(level);
    if (!tables || !dropSelection(sim.edit)) return false;
    showMessage("Selection dropped");
    return true;
}

void keyboardCameraControl(Engine &engine, float f, float g, float m) {
    uint8_t keys[256];
    // A plain look at the keys that are held now: the latched taps belong to the snapshots.
    readKeyboard(keys, -1);
    if (keyboardMuted || panelsTakeKeys(gPanels)) return;
    if (keyDown(keys, VK_SHIFT)) m *= 10;
    float s = engine.camera.speed * m;
    if (keyDown(keys, 'W')) moveCamera(engine.camera, -s * f);
    if (keyDown(keys, 'S')) moveCamera(engine.camera, s * f);
    if (keyDown(keys, 'A')) strafeCamera(engine.camera, -s * g);
    if (keyDown(keys, 'D')) strafeCamera(engine.camera, s * g);
}

void onKeyDown(MainWindow &, int) { shell.keyShow = 30; }

void pointerFractions(int x, int y, int clientWidth, int clientHeight, int bar, float &fx, float &fy) {
    // A window squeezed to nothing gives no sensible fraction; keep 0 rather than divide by 0.
    fx = clientWidth > 0 ? static_cast<float>(x) / static_cast<float>(clientWidth) : 0.0f;
    fy = clientHeight - bar > 0 ? static_cast<float>(y - bar) / static_cast<float>(clientHeight - bar) : 0.0f;
}

// One degree per three pixels, truncated toward zero as integer division does: a drag from
// x = 1 to x = 2 turns nothing, from 2 to 3 one degree.
static int thirds(int v) { return -v / 3; }

void startViewDrag(Camera &camera, int x, int y) {
    camera.dragYawBase = camera.targetYaw + static_cast<float>(thirds(x));
    camera.dragPitchBase = camera.targetPitch - static_cast<float>(thirds(y));
}

void dragView(Camera &camera, int x, int y) {
    camera.targetYaw = camera.dragYawBase - static_cast<float>(thirds(x));
    camera.targetPitch = static_cast<float>(thirds(y)) + camera.dragPitchBase;
    if (camera.targetPitch < -90) camera.targetPitch = -90;
    if (camera.targetPitch > 90) camera.targetPitch = 90;
}

void wheelStep(EditState &edit, Camera &camera, int delta, float u) {
    if (delta > 0) {
        if (u < 0.2f)
            edit.scrollTarget1 += 300;
        else if (u <= 0.8f)
            moveCamera(camera, -2000);
        else
            edit.scrollTarget2 += 300;
    } else {
        if (u < 0.2f)
            edit.scrollTarget1 -= 300;
        else if (u <= 0.8f)
            moveCamera(camera, 2000);
        else
            edit.scrollTarget2 -= 300;
    }
}

static int titleBarRows(const MainWindow &mainWindow) {
    return mainWindow.titleBarVisible ? mainWindow.titleBarHeight : 0;
}

static void updatePointer(MainWindow &mainWindow, int x, int y) {
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    pointerFractions(x, y, width, height, titleBarRows(mainWindow), mouseX, mouseY);
}

void onMouseDown(MainWindow &mainWindow, int button, int buttons, int x, int y) {
    updatePointer(mainWindow, x, y);
    Engine &engine = *mainWindow.engine;
    if (buttons & kLeftButtonBit) {
        shell.leftButtonHeld = 10;
        // The overlay's rows are placed in the 3D view, which starts below the title bar:
        // measure y from there so that a click on a marker hits it.
        if (engine.width > 0 && engine.height > 0)
            profilerOverlayClick(engine, static_cast<float>(x) / static_cast<float>(engine.width),
                                 static_cast<float>(y - titleBarRows(mainWindow)) /
                                     static_cast<float>(engine.height));
        startViewDrag(engine.camera, x, y);
    }
    if (button == 3) {
        shell.rightButtonHeld = 10;
        pickObject(*mainWindow.level, mainWindow.sim->edit, mainWindow.engine->camera, mouseX, mouseY,
                   shell.letterbox);
        showSelectionMessage(*mainWindow.level, mainWindow.sim->edit);
    }
}

void onMouseMove(MainWindow &mainWindow, int buttons, int x, int y) {
    updatePointer(mainWindow, x, y);
    shell.moveShow = 10;
    if (buttons & kLeftButtonBit) dragView(mainWindow.engine->camera, x, y);
    if (buttons & kRightButtonBit) {
        shell.rightButtonHeld = 10;
        dragObject(*mainWindow.level, mainWindow.sim->edit, mainWindow.engine->camera, mouseX, mouseY,
                   shell.letterbox);
    }
}

void onMouseUp(MainWindow &mainWindow, int button, int, int) {
    if (button == 1) shell.leftButtonHeld = 0;
    if (button == 3) shell.rightButtonHeld = 0;
    // A drag that moved or placed something ends by saying where it now is.
    EditState &edit = mainWindow.sim->edit;
    if (button == 3 && edit.pickActive && edit.dragHit)
        showSelectionMessage(*mainWindow.level, mainWindow.sim->edit);
    edit.pickActive = 0; // any release ends an edit-mode pick
}

void onMouseWheel(MainWindow &mainWindow, int delta, int x, int) {
    shell.wheelShow = 30;
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    // x is already relative to the window's left edge (the screen x minus the window's left).
    float u = width > 0 ? static_cast<float>(x) / static_cast<float>(width) : 0.0f;
    wheelStep(mainWindow.sim->edit, mainWindow.engine->camera, delta, u);
}
