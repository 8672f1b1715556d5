// Key handling and the window's mouse handlers.
#include "app/input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/cli/save_command.h"
#include "app/globals.h"
#include "app/gltf_export.h"
#include "app/hud.h"
#include "app/main_window.h"
#include "app/panels/file_browser.h"
#include "app/panels/inspector_panel.h"
#include "app/panels/level_explorer.h"
#include "app/panels/panels.h"
#include "app/profiler_overlay.h"
#include "app/shell_settings.h"
#include "base/camera.h"
#include "base/key_codes.h"
#include "engine/engine.h"
#include "level/level.h"
#include "level/level_guard.h"
#include "platform/platform.h"
#include "render/object_type_names.h"
#include "sim/character_control.h"
#include "sim/edit_history.h"
#include "sim/edit_mode.h"
#include "sim/follow_camera.h"
#include "sim/sim_state.h"

int nextFrameRateSetting(int framesPerSecond) {
    switch (framesPerSecond) {
    case 60: return 1000;
    case 1000: return 5;
    case 5: return 30;
    case 30: return 60;
    default: return framesPerSecond;
    }
}

namespace {

// While the file browser is open, and after it closes until every key is up (the Enter or
// Escape that closed it must not act on the view as well).
bool keysBelongToBrowser(FrameKeys &keys, const uint8_t *latched) {
    if (fileBrowserOpen()) return keys.heldBack = true;
    if (!keys.heldBack) return false;
    keys.heldBack = std::any_of(latched, latched + 256, [](uint8_t k) { return k != 0; });
    return true;
}

void toggleWalk(SimState &sim) {
    sim.walkMode = 1 - sim.walkMode;
    shell.letterboxTarget.store(sim.walkMode <= 0 ? 0.8f : 1.0f);
}

// C: back to walking, or off to fly with the character left where the camera is.
void walkOrFlyHere(Level &level, SimState &sim, const Camera &camera) {
    if (sim.walkBlend <= 0.9f) {
        sim.walkMode = 1.0f;
        return;
    }
    sim.walkMode = 0.0f;
    if (LevelReadGuard tables(level); tables) placeCharacterAtCamera(level, camera);
}

void stepFrameRate() {
    shell.frameRateCap = nextFrameRateSetting(shell.frameRateCap);
    char text[48];
    std::snprintf(text, sizeof text, "Frame rate setting %d", static_cast<int>(shell.frameRateCap));
    showMessage(text);
}

void showToggle(uint8_t &flag, const char *on, const char *off) {
    flag ^= 1;
    showMessage(flag ? on : off);
}

// Keys 1 to 4 switch texture unit 0 to 3; 3 and 4 also hide or show the items or the static
// meshes, and say both, since a load resets the units and not the others.
void showTextureUnit(int unit, const char *shows, bool shown) {
    char text[80];
    const char *state = shell.textureUnitEnables[unit] ? "on" : "off";
    if (shows)
        std::snprintf(text, sizeof text, "%s %s, texture unit %d %s", shows, shown ? "shown" : "hidden", unit,
                      state);
    else
        std::snprintf(text, sizeof text, "Texture unit %d %s", unit, state);
    showMessage(text);
}

// One press of a binding's key; `key` is its place among the binding's keys.
void runKeyAction(const KeyBinding &b, int key, MainWindow &mainWindow, Engine &engine, Level &level,
                  SimState &sim, KeyEffects &effects) {
    ViewState &view = shell.view;
    switch (b.action) {
    case KeyAction::CharacterControl:
    case KeyAction::FlyCamera: break; // read from the held keys
    case KeyAction::CameraHome:
        if (LevelReadGuard tables(level); tables) bringCameraHome(level, engine.camera, sim.startCamera);
        break;
    case KeyAction::TurnSelection: effects.turnSelection = true; break;
    case KeyAction::CycleGizmo: effects.cycleGizmo = true; break;
    case KeyAction::TextureUnit:
        shell.textureUnitEnables[key].store(shell.textureUnitEnables[key] ^ 1);
        showTextureUnit(key, nullptr, false);
        break;
    case KeyAction::ToggleItems:
        view.drawItems ^= 1;
        showTextureUnit(2, "Items", view.drawItems);
        break;
    case KeyAction::ToggleStatics:
        view.drawStatics ^= 1;
        showTextureUnit(3, "Static meshes", view.drawStatics);
        break;
    case KeyAction::ToggleAlphaFaces:
        showToggle(view.showAlphaFaces, "Translucent faces on", "Translucent faces off");
        break;
    case KeyAction::ToggleRoomBoxes: showToggle(view.showRoomBoxes, "Room boxes on", "Room boxes off"); break;
    case KeyAction::ToggleItemLabels:
        showToggle(view.showItemLabels, "Item labels on", "Item labels off");
        break;
    case KeyAction::ScrollStaticList: sim.edit.scrollTarget1 += key == 0 ? 1500 : -1500; break;
    case KeyAction::ToggleWalk: toggleWalk(sim); break;
    case KeyAction::WalkOrFlyHere: walkOrFlyHere(level, sim, engine.camera); break;
    case KeyAction::ToggleSsao: showToggle(shell.ssaoEnabled, "SSAO on", "SSAO off"); break;
    case KeyAction::ToggleBloom: showToggle(shell.bloomEnabled, "Bloom on", "Bloom off"); break;
    case KeyAction::ToggleSectorDebug:
    case KeyAction::ToggleSectorDebugWalking:
        showToggle(view.showSectorDebug, "Sector debug view on", "Sector debug view off");
        break;
    case KeyAction::ToggleProfiler:
        engine.profilerOverlay ^= 1;
        showMessage(engine.profilerOverlay ? "Profiler on" : "Profiler off");
        break;
    case KeyAction::ToggleTextureViewer: toggleTexturesPanel(mainWindow.panels.textures); break;
    case KeyAction::ToggleLetterbox:
        shell.letterboxTarget.store(shell.letterboxTarget.load() >= 1.0f ? 0.8f : 1.0f);
        showMessage(shell.letterboxTarget.load() < 1.0f ? "Letterbox on" : "Letterbox off");
        break;
    case KeyAction::ToggleHelp: shell.helpFadeTarget = 1 - shell.helpFadeTarget; break;
    case KeyAction::ToggleShelves:
        showToggle(view.hideShelves, "Side lists hidden", "Side lists shown");
        break;
    case KeyAction::Record30:
    case KeyAction::Record60:
        if (engineCaptureHooks.toggleVideo)
            engineCaptureHooks.toggleVideo(engine, b.action == KeyAction::Record30 ? 30 : 60);
        break;
    case KeyAction::Screenshot:
        if (engineCaptureHooks.screenshot) engineCaptureHooks.screenshot(engine);
        break;
    case KeyAction::ToggleMipMapping: effects.toggleMipMapping = true; break;
    case KeyAction::StepResolution: effects.resolutionStep = key == 0 ? 1 : -1; break;
    case KeyAction::StepFrameRate: stepFrameRate(); break;
    case KeyAction::OpenFileBrowser: openFileBrowser(); break;
    case KeyAction::ExportLevel: showMessage(exportShownLevel(level, view, shell.levelTitle).c_str()); break;
    case KeyAction::ExportObject:
        showMessage(exportSelectedObject(level, sim.edit, sim.walkBlend < 0.95f, shell.levelTitle).c_str());
        break;
    case KeyAction::SaveLevel: showMessage(saveShownLevel(level, shell.jobPath)); break;
    case KeyAction::UndoEdit:
    case KeyAction::RedoEdit: {
        char text[96];
        if (b.action == KeyAction::UndoEdit)
            undoLastEdit(level, sim.edit, text, sizeof text);
        else
            redoLastEdit(level, sim.edit, text, sizeof text);
        showMessage(text);
        break;
    }
    case KeyAction::ToggleDebugText: showToggle(view.showDebugText, "Debug text on", "Debug text off"); break;
    case KeyAction::ToggleInspector: toggleInspectorPanel(mainWindow.panels.inspector, level); break;
    case KeyAction::ToggleExplorer: toggleLevelExplorer(mainWindow.panels.explorer); break;
    case KeyAction::ToggleKeysWindow: toggleKeysPanel(mainWindow.panels.keys); break;
    case KeyAction::FullScreen: toggleFullScreen(mainWindow); break;
    case KeyAction::DropOrQuit:
        if (!dropShownSelection(level, sim)) requestClose(mainWindow);
        break;
    }
}

} // namespace

void readFrameKeys(FrameKeys &keys, const Panels &panels) {
    uint8_t latched[256], now[256];
    readKeyboard(latched, now);
    // Typing a path, or into a panel's text field, moves nothing in the view; nor does the key
    // that ends the typing (an Escape must not quit).
    if (keysBelongToBrowser(keys, latched))
        advanceFrameKeys(keys, nullptr, nullptr);
    else if (panelsTakeKeys(panels))
        muteFrameKeys(keys, latched);
    else
        advanceFrameKeys(keys, latched, now);
}

KeyEffects handleKeys(const FrameKeys &keys, MainWindow &mainWindow, Engine &engine, Level &level,
                      SimState &sim) {
    KeyEffects effects;
    for (size_t i = 0; i < kKeyBindingCount; ++i) {
        const KeyBinding &b = kKeyBindings[i];
        if (b.when != KeyWhen::Pressed || !modifierHeld(keys, b.modifier)) continue;
        if (b.mode == KeyMode::Walking && !(sim.walkMode > 0.0001f)) continue;
        for (int k = 0; k < 4 && b.keys[k] != 0; ++k)
            if (keyPressed(keys, b.keys[k])) runKeyAction(b, k, mainWindow, engine, level, sim, effects);
    }
    setTextureUnits(engine, shell.textureUnitEnables[0], shell.textureUnitEnables[1],
                    shell.textureUnitEnables[2], shell.textureUnitEnables[3]);
    return effects;
}

// The name of an item type for the selection message (fourth-generation levels name their
// object ids); null gives the number alone.
static const char *selectionTypeName(const Level &level, int32_t typeId) {
    return level.generation == 4 ? objectTypeName(typeId) : nullptr;
}

static void showSelectionMessage(Level &level, const EditState &e) {
    LevelReadGuard tables(level);
    if (!tables) return;
    const char *typeName = level.items.inRange(e.selectedItem)
                               ? selectionTypeName(level, level.items[e.selectedItem].typeId)
                               : nullptr;
    char text[160];
    describeSelection(level, e, typeName, text, sizeof text);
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

void keyboardCameraControl(const FrameKeys &keys, Camera &camera, float f, float g, float m) {
    // The keys down now, not the latched taps: the camera stops the moment a key is let go.
    auto down = [&](int code) { return keys.down[code] > 5; };
    if (down(VK_SHIFT)) m *= 10;
    const float s = camera.speed * m;
    if (down('W')) moveCamera(camera, -s * f);
    if (down('S')) moveCamera(camera, s * f);
    if (down('A')) strafeCamera(camera, -s * g);
    if (down('D')) strafeCamera(camera, s * g);
    if (down('Q')) riseCamera(camera, -s);
    if (down('E')) riseCamera(camera, s);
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

bool helpPanelContains(float u, float v, float helpFade, float aspect) {
    // Where the HUD draws the panel: it keeps its pictures' shape whatever the window's.
    const HelpPanelPlace p = helpPanelPlace(aspect, helpFade);
    return u >= p.left && u <= p.right && v >= p.top && v <= p.bottom;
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
    pointerFractions(x, y, width, height, titleBarRows(mainWindow), shell.mouseX, shell.mouseY);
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
        // The help panel's picture has no keys on it: a click on it lists them all.
        KeysPanel &keys = mainWindow.panels.keys;
        if (mainWindow.sim.walkMode < 1.0f && shell.helpFade < 0.9f && !keys.open &&
            helpPanelContains(shell.mouseX, shell.mouseY, shell.helpFade, engine.aspect))
            toggleKeysPanel(keys);
    }
    if (button == 3) {
        shell.rightButtonHeld = 10;
        pickObject(*mainWindow.level, mainWindow.sim.edit, mainWindow.engine->camera, shell.mouseX,
                   shell.mouseY, shell.letterbox);
        showSelectionMessage(*mainWindow.level, mainWindow.sim.edit);
    }
}

void onMouseMove(MainWindow &mainWindow, int buttons, int x, int y) {
    updatePointer(mainWindow, x, y);
    shell.moveShow = 10;
    if (buttons & kLeftButtonBit) dragView(mainWindow.engine->camera, x, y);
    if (buttons & kRightButtonBit) {
        shell.rightButtonHeld = 10;
        dragObject(*mainWindow.level, mainWindow.sim.edit, mainWindow.engine->camera, shell.mouseX,
                   shell.mouseY, shell.letterbox);
    }
}

void onMouseUp(MainWindow &mainWindow, int button, int, int) {
    if (button == 1) shell.leftButtonHeld = 0;
    if (button == 3) shell.rightButtonHeld = 0;
    // A drag that moved or placed something ends by saying where it now is.
    EditState &edit = mainWindow.sim.edit;
    if (button == 3 && edit.pickActive && edit.dragHit)
        showSelectionMessage(*mainWindow.level, mainWindow.sim.edit);
    edit.pickActive = 0; // any release ends an edit-mode pick
}

void onMouseWheel(MainWindow &mainWindow, int delta, int x, int) {
    shell.wheelShow = 30;
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    // x is already relative to the window's left edge (the screen x minus the window's left).
    float u = width > 0 ? static_cast<float>(x) / static_cast<float>(width) : 0.0f;
    wheelStep(mainWindow.sim.edit, mainWindow.engine->camera, delta, u);
}
