// The main loop: start-up, the frame (events, the world step, drawing, post-processing,
// overlays, swap) and tear-down.
#include "app/main_loop.h"

#include "app/cli/snapshot.h"
#include "app/frame_timing.h"
#include "app/globals.h"
#include "app/hud.h"
#include "app/idle_wait.h"
#include "app/input.h"
#include "app/main_window.h"
#include "app/panels/file_browser.h"
#include "app/panels/panels.h"
#include "app/redraw.h"
#include "app/shell_settings.h"
#include "app/text_fit.h"
#include "app/title_bar.h"
#include "app/window_place.h"
#include "base/key_codes.h"
#include "engine/camera_matrices.h"
#include "engine/font.h"
#include "engine/font_files.h"
#include "engine/gl.h"
#include "engine/post_process.h"
#include "engine/render_state.h"
#include "engine/render_target.h"
#include "io/files.h"
#include "level/level_guard.h"
#include "level/load_driver.h"
#include "platform/platform.h"
#include "render/debug_overlay.h"
#include "render/level_renderer.h"
#include "render/render_level.h"
#include "sim/edit_history.h"
#include "sim/edit_mode.h"
#include "sim/world_step.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

const RenderResolution kRenderResolutions[8] = {{40, 30},   {80, 60},   {160, 120},  {320, 240},
                                                {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};

int stepResolutionIndex(int index, int step) { return ((index + step) % 8 + 8) % 8; }

namespace {
const char *const kDefaultLevel = "Tomb Raider Levels\\lair.tr4";
const char *const kIncompatible = "Incompatible Video Card! \n"
                                  "You will  need a Videocard that supports OpenGL 2.0+\n"
                                  "Has at least 128mb GPU memory\n"
                                  "and supports shader model 3+";

bool pathExists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The default level is written with a Windows separator; read '\' as '/' unless the path
// exists exactly as given.
std::string openablePath(const std::string &path) {
    if (path.find('\\') == std::string::npos || pathExists(path)) return path;
    std::string unix = path;
    for (char &c : unix)
        if (c == '\\') c = '/';
    return unix;
}

void drawQuad(float bottom, float top) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, bottom);
    glTexCoord2f(1, 0), glVertex2f(1, bottom);
    glTexCoord2f(1, 1), glVertex2f(1, top);
    glTexCoord2f(0, 1), glVertex2f(-1, top);
    glEnd();
}

void checkGlError() {
    static const char *const kTexts[6] = {"OpenGL - Invalid enum!",      "OpenGL - Invalid Value!",
                                          "OpenGL - Invalid Operation!", "OpenGL - Stack Overflow!",
                                          "OpenGL - Stack Underflow!",   "OpenGL - Out of memory!"};
    GLenum error = glGetError();
    if (error == 0) return;
    shell.messageTimer.store(120);
    if (error >= GL_INVALID_ENUM && error <= GL_OUT_OF_MEMORY) showMessage(kTexts[error - GL_INVALID_ENUM]);
}

// Once a level is in: its name in the title bar and a line that says what it holds. The
// worker has finished, so its tables hold still while they are counted.
void announceLevel() {
    if (!gLoadJob.outcome.loaded) return;
    // The name the load started with: a drop during the load has already changed shell.levelTitle.
    if (gMainWindow) showLevelName(*gMainWindow, shell.loadingName);
    // Only a level the user opened in the window is recent, not one a --snapshot renders.
    if (!gSnapshot.active) rememberOpenedLevel(shell.jobPath);
    char summary[512];
    const int32_t rooms = gLevel.generation == 5 ? gLevel.roomsTRC.count() : gLevel.rooms.count();
    std::snprintf(summary, sizeof summary, "%s: generation %d, %d rooms, %d items", shell.loadingName.c_str(),
                  static_cast<int>(gLevel.generation), static_cast<int>(rooms),
                  static_cast<int>(gLevel.items.count()));
    showMessage(summary);
}

// Shows what the load worker reported since the last frame.
void pumpLoadProgress(LoadProgress &progress) {
    const uint32_t serial = progress.serial.load(std::memory_order_acquire);
    if (serial != shell.progressShown) {
        shell.progressShown = serial;
        showMessage(progress.text.load(), progress.frames.load());
    }
    // An accepted file starts with the level's own textures only.
    if (progress.accepted.exchange(0))
        for (int unit = 0; unit < 4; ++unit)
            shell.textureUnitEnables[unit].store(unit == 0 ? 1 : 0);
}

void pollLoadJob(MainWindow &mainWindow) {
    pumpLoadProgress(gLoadJob.progress);
    if (!gLoadJob.done.load()) return;
    shell.loadingTextTargetX.store(-1.0f);
    shell.letterboxTarget.store(1.0f);
    LevelReadGuard tables(gLevel); // not ready: the load was refused and left nothing to upload
    const bool pages = tables && gLevel.texturePages.count() != 0;
    bool allIn = !pages || uploadTexturePages(mainWindow.renderer, gLevel);
    if (pages) showMessage(kMipMappingOff);
    if (allIn && tables) announceLevel();
    if (allIn) {
        freeLoadingScreen(gLoadingScreen);
        gLoadJob.done.store(0);
        mainWindow.sim.walkMode = 1.0f; // every level opens walking, and so does the one kept after a refusal
        mainWindow.sim.startCamera = gEngine.camera;
    }
}

// The format check's verdict on a path, before a load starts. A refusal is shown for 500 frames
// and on stderr; a --snapshot of a refused file ends with exit code 1.
bool acceptLevelFile(const std::string &path) {
    std::string refusal;
    LevelFileCheck check = checkLevelFile(ByteString(path.c_str()));
    if (check.readable && check.layout != LevelLayout::None) return true;
    if (!check.readable) {
        refusal = cannotOpenMessage(path, check.reason);
        std::fprintf(stderr, "vantolex: %s\n", refusal.c_str());
    } else {
        refusal = kUnknownFileType;
        std::fprintf(stderr, "vantolex: %s: %s\n", path.c_str(), kUnknownFileType);
    }
    showMessage(refusal.c_str(), 500);
    if (gSnapshot.active && gMainWindow) {
        gMainWindow->exitCode = 1;
        onWindowClose(*gMainWindow);
    }
    return false;
}

// A `*` after the level's name in the title while it holds edits not saved.
void showUnsavedMark(MainWindow &mainWindow) {
    LevelReadGuard tables(gLevel);
    if (!tables || hasUnsavedEdits(gLevel.history) == mainWindow.unsavedMarkShown) return;
    mainWindow.unsavedMarkShown = !mainWindow.unsavedMarkShown;
    showLevelName(mainWindow, shell.loadingName + (mainWindow.unsavedMarkShown ? " *" : ""));
}

void startQueuedLoad(MainWindow &mainWindow, TextureSlotTable &hudTable) {
    // Two loads never run at once: a path that arrives during a load waits here (the latest
    // wins) until the worker has finished.
    if (shell.levelPath.length() == 0 || gLoadJob.busy.load()) return;
    if (const char *hold = holdForUnsavedEdits(gLevel, false)) {
        shell.levelPath = "";
        showMessage(hold);
        return;
    }
    // The file is judged before anything is emptied: a file that is refused leaves the level
    // that is shown in place.
    const std::string path = openablePath(std::string(shell.levelPath.view()));
    shell.levelPath = "";
    if (!acceptLevelFile(path)) return;
    buildLoadingScreen(gLoadingScreen, gEngine, hudTable);
    forgetLevelTables(mainWindow.renderer); // the worker empties the tables but cannot make GL calls
    resetLevel(gLevel);
    dropSelection(mainWindow.sim.edit); // it named the items and statics of the level that goes
    shell.jobPath = path;
    shell.loadingName = shell.levelTitle;
    if (startLoadJob(gLoadJob, gLevel, shell.jobPath.c_str())) {
        shell.loadingTextTargetX.store(0.0125f);
        shell.letterboxTarget.store(1.0f);
    }
    shell.levelPath = "";
}

// How far a line that slides (its x easing from -1 off the view to the margin) has come in, as
// the opacity it is drawn with: text is always drawn whole at the margin and fades instead.
float lineOpacity(float x) { return std::clamp(2 * (x + 1) / (1 + kFootMargin), 0.0f, 1.0f); }

// The width the foot's lines may take: the view's, less the help panel while it is in.
float footWidth(const MainWindow &mainWindow, const Engine &engine) {
    const float full = 1 - 2 * kFootMargin;
    if (mainWindow.sim.walkMode >= 1.0f || shell.helpFade >= 0.9f) return full;
    const HelpPanelPlace panel = helpPanelPlace(engine.aspect, shell.helpFade);
    const float beside = panel.left - 2 * kFootMargin;
    return panel.top < 1 && beside > 0.35f ? beside : full;
}

FootLayout footLayout(const MainWindow &mainWindow, Engine &engine, const std::string &status) {
    const std::string loading = shell.loadingName.empty() ? std::string() : "Loading " + shell.loadingName;
    auto measure = [&engine](const std::string &text, float size) {
        return textWidth(engine, text.c_str(), size);
    };
    return layoutFoot(lineOpacity(shell.loadingTextX) > 0 ? loading : std::string(), status, engine.aspect,
                      footWidth(mainWindow, engine), measure);
}

// The "Loading NAME" line at the foot of the view and the status line above it, each whole and
// on a dark band so that it reads over any picture.
void drawStatusLines(const MainWindow &mainWindow, Engine &engine) {
    const float messageOpacity = lineOpacity(shell.messageX);
    const FootLayout foot =
        footLayout(mainWindow, engine, messageOpacity > 0 ? shell.messageText : std::string());
    auto draw = [&engine](const MessageFit &fit, float y, float opacity) {
        if (fit.text.empty() || opacity <= 0) return;
        drawTextBacking(engine, kFootMargin, y, textWidth(engine, fit.text.c_str(), fit.size),
                        fittedHeight(fit, engine.aspect), 0.55f * opacity);
        glColor4f(1, 1, 1, opacity);
        drawText(engine, engine.defaultFont, fit.text.c_str(), kFootMargin, y, fit.size);
    };
    draw(foot.loading, foot.loadingY, lineOpacity(shell.loadingTextX));
    draw(foot.status, foot.statusY, messageOpacity);
    glColor4f(1, 1, 1, 1);
}

// Where the debug overlay's lists and labels may draw: the picture between the cinema bars,
// above the foot's lines (room for a status line is kept whether one shows or not, so the
// lists do not jump when a message comes).
OverlayArea overlayArea(const MainWindow &mainWindow, Engine &engine) {
    OverlayArea area;
    area.top = (1 - shell.letterbox) / 2;
    area.bottom = (1 + shell.letterbox) / 2;
    area.footTop = footLayout(mainWindow, engine, "Ag").top;
    return area;
}

// The empty view: what the program is and how to open a level.
void drawStartHint(MainWindow &mainWindow, Engine &engine) {
    const char *const lines[3] = {"Vantolex", "Drop a level file here, or press Ctrl+O",
                                  ".phd  .tub  .tr2  .tr4  .trc"};
    const float sizes[3] = {30, 55, 55};
    float y = 0.38f, left = 1, right = 0;
    const float top = y;
    glColor4f(1, 1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        float size = fittedTextSize(sizes[i], textWidth(engine, lines[i], sizes[i]), 0.9f);
        float width = textWidth(engine, lines[i], size);
        float x = (1 - width) / 2;
        drawText(engine, engine.defaultFont, lines[i], x, y, size);
        left = std::min(left, x), right = std::max(right, x + width);
        y += lineAdvance(engine, engine.defaultFont, size) * 1.2f;
    }
    const int bar = mainWindow.titleBarVisible ? mainWindow.titleBarHeight : 0;
    mainWindow.hintLeft = static_cast<int>(left * engine.width);
    mainWindow.hintRight = static_cast<int>(right * engine.width);
    mainWindow.hintTop = bar + static_cast<int>(top * engine.height);
    mainWindow.hintBottom = bar + static_cast<int>(y * engine.height);
}

// The free camera's keys, then one step of the world, then the camera eases.
void advanceWorld(MainWindow &mainWindow, Engine &engine, const KeyEffects &effects) {
    Camera &camera = engine.camera;
    camera.speed = 8.0f;
    camera.fieldOfView = 90;
    keyboardCameraControl(shell.keys, camera, 1.0f, -1.0f, 1.0f);
    WorldInput input;
    input.keys = shell.keys.held;
    input.cycleGizmo = effects.cycleGizmo;
    input.turnSelection = effects.turnSelection;
    stepWorld(gLevel, mainWindow.sim, camera, input);
    easeCamera(camera, kCameraEasing);
}

// The level into the render target.
bool drawScene(MainWindow &mainWindow, Engine &engine, RenderTarget &target) {
    glDepthRange(0, 1);
    bindRenderTarget(target);
    clearRenderTarget(target, 0, 0, 0, 0, 1.0f);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    loadCameraMatrices(engine.camera);
    glPushMatrix();
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    const bool drawn = RenderLevel(gLevel, mainWindow.renderer, mainWindow.sim, shell.view, engine,
                                   shell.textureUnitEnables[0].load());
    setTextureUnits(engine, true, false, false, false);
    glColor4f(1, 1, 1, 1);
    checkGlError();
    glColor4f(0, 1, 0, 1);
    glDisable(GL_LIGHTING);
    return drawn;
}

// The loading emblem, drawn into the target with the level so the passes treat it alike.
void drawLoadingEmblem(Engine &engine) {
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE);
    setTextureUnits(engine, true, false, false, false);
    glPushMatrix();
    runLoadingScreen(gLoadingScreen);
    glPopMatrix();
    glLoadIdentity();
    setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE);
}

// The target's picture onto the window between the cinema bars.
void blitToWindow(Engine &engine, RenderTarget &target, bool levelDrawn) {
    VX_PROFILE_SCOPE("FinalBlit");
    bindWindowTarget(engine);
    clearEngine(engine, 0, 0, 0, 0, 1.0f);
    // A target that holds only its clear adds nothing to the cleared window. Without a level
    // (the first frames above all) the copy is left out, and with it the driver's first draw,
    // which is slow to set up.
    const bool targetEmpty =
        !levelDrawn && gLoadingScreen.commands.empty() && !shell.ssaoEnabled && !shell.bloomEnabled;
    if (!targetEmpty) {
        bindColourTexture(target);
        glColor4f(1, 1, 1, 1);
        drawQuad(-shell.letterbox, shell.letterbox);
    }
    glPopMatrix();
    setTextureUnits(engine, true, false, false, false);
    glEnable(GL_TEXTURE_2D);
    setClientArrays(CA_NONE);
}

// The status lines, the hint of an empty view and the message's slide.
void drawStatus(MainWindow &mainWindow, Engine &engine) {
    shell.loadingTextX = ease(shell.loadingTextX, shell.loadingTextTargetX.load());
    drawStatusLines(mainWindow, engine);
    if (!gLevel.levelReady.load() && !gLoadJob.busy.load() && !gLoadJob.done.load() &&
        shell.levelPath.length() == 0)
        drawStartHint(mainWindow, engine);
    shell.messageX = ease(shell.messageX, shell.messageTargetX);
    int32_t timer = shell.messageTimer.load();
    if (timer > 0) {
        shell.messageTimer.store(timer - 1);
        shell.messageTargetX = 0.0125f;
    } else {
        shell.messageTargetX = -1.0f;
    }
}

// Overlays at window resolution: the debug overlay and the help panel.
void drawOverlays(MainWindow &mainWindow, Engine &engine, TextureSlotTable &hudTable) {
    Camera &camera = engine.camera;
    glEnable(GL_LIGHTING);
    if (LevelReadGuard tables{gLevel})
        RenderDebug(gLevel, mainWindow.renderer, mainWindow.sim, shell.view, engine, camera.position,
                    cameraForward(camera), cameraUp(camera), cameraSide(camera),
                    overlayArea(mainWindow, engine));
    glDisable(GL_LIGHTING);
    if (mainWindow.sim.walkMode < 1.0f && shell.helpFade < 0.9f) drawHelpPanel(engine, hudTable);
    shell.helpFade = ease(shell.helpFade, shell.helpFadeTarget);
}

// The next (+1) or previous (-1) render resolution.
void stepRenderResolution(RenderTarget *targets[2], int &resolutionIndex, int step) {
    if (step == 0) return;
    resolutionIndex = stepResolutionIndex(resolutionIndex, step);
    const RenderResolution &r = kRenderResolutions[resolutionIndex];
    for (int i = 0; i < 2; ++i)
        resizeRenderTarget(*targets[i], static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height));
    char message[64];
    std::snprintf(message, sizeof message, "Render resolution %1.0f %1.0f", r.width, r.height);
    showMessage(message);
}

void runFrame(MainWindow &mainWindow, RedrawGate &redraw, RenderTarget *targets[2], PostProcessing &post,
              TextureSlotTable &hudTable, int &resolutionIndex) {
    Engine &engine = gEngine;
    engineBeginFrame(engine);
    readFrameKeys(shell.keys, mainWindow.panels);
    const KeyEffects keys = handleKeys(shell.keys, mainWindow, engine, gLevel, mainWindow.sim);
    advanceWorld(mainWindow, engine, keys);
    // A panel whose picture changed (a slider let go, a panel shown) counts as input for the gate.
    beginFrameDrawing(redraw, mainWindow);
    {
        VX_PROFILE_SCOPE("GameLoop");
        const bool levelDrawn = drawScene(mainWindow, engine, *targets[0]);
        drawLoadingEmblem(engine);
        // The sliders move before the passes read them.
        buildPanels(mainWindow.panels, gLevel, mainWindow.sim, engine.camera, gSnapshot.active);
        const int pingPong = runPostProcessing(shell.ssaoEnabled, shell.bloomEnabled, ambientOcclusionShader,
                                               mainWindow.panels.post.controls, post, targets);
        shell.letterbox = ease(shell.letterbox, shell.letterboxTarget.load());
        blitToWindow(engine, *targets[pingPong], levelDrawn);
        // The status lines last: nothing of the overlay is drawn over them.
        drawOverlays(mainWindow, engine, hudTable);
        drawStatus(mainWindow, engine);
        pollLoadJob(mainWindow);
    }

    drawPanels(mainWindow.panels, engine.presentFrame != 0);
    // The title bar is part of the window: it is drawn over the top rows just before the swap.
    drawTitleBar(mainWindow);

    // --snapshot reads the back buffer, so it looks at the frame before the swap.
    int exitCode = 0;
    if (gSnapshot.active && snapshotFrame(gSnapshot, engine, mainWindow.sim, exitCode)) {
        mainWindow.exitCode = exitCode;
        onWindowClose(mainWindow);
    }
    auditFrameDrawing(redraw, mainWindow);

    // The pace stays at 60 frames a second whatever V chose. The first frame is not held back:
    // the set-up left out of it follows at once and takes longer than the rest of its slot.
    engineEndFrame(engine, mainWindow.framesEnded == 0 ? 0 : 60);
    endFrameDrawing(redraw);
    sleepWhileIdle(redraw, 60);
    ++mainWindow.framesEnded;
    mainWindow.framesPresented += engine.presentFrame;
    if (mainWindow.afterFrame) mainWindow.afterFrame(mainWindow);

    if (keys.toggleMipMapping)
        showMessage(setMipMapping(mainWindow.renderer.atlas, !mainWindow.renderer.atlas.mipMapping));
    stepRenderResolution(targets, resolutionIndex, keys.resolutionStep);
    pumpEvents(mainWindow);
    showUnsavedMark(mainWindow);
    startQueuedLoad(mainWindow, hudTable);
}
} // namespace

int runMainLoop(MainWindow &mainWindow, const char *startLevel) {
    Engine &engine = gEngine;
    // A snapshot of a given size gets a window whose view is exactly that size; it neither
    // takes nor leaves the place a window remembers.
    bool snapshotSize = gSnapshot.active && gSnapshot.width > 0 && gSnapshot.height > 0;
    WindowPlace place;
    if (snapshotSize) {
        // A picture smaller than a window a user may shrink to is still that size.
        setWindowMinimumSize(mainWindow.window, 1, 1);
        setClientSize(mainWindow, gSnapshot.width, mainWindow.titleBarHeight + gSnapshot.height);
    }
    const bool remembered = !snapshotSize && !gSnapshot.active && loadWindowPlace(place);
    // The window is placed once it is shown: a hidden window's place does not hold on X11 (it is
    // centred again when it is mapped).
    showPlatformWindow(mainWindow.window);
    if (remembered) applyWindowPlace(mainWindow, place);

    if (!initialiseEngine(engine, mainWindow.window, 1280, 720)) {
        showMessageBox("Vantolex", kIncompatible);
        onWindowClose(mainWindow);
        shutDownEngine(engine);
        return 1;
    }

    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    setViewport(engine, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    TextureSlotTable *hudTable = createTextureSlotTable(engine);

    // Without a level named, the default one if it is there; else the view shows the hint.
    if (startLevel) {
        queueLevel(startLevel);
    } else if (pathExists(openablePath(kDefaultLevel))) {
        shell.levelPath = kDefaultLevel;
        shell.levelTitle = kDefaultLevel;
    }

    // The targets are made at the render size at once (a snapshot of a given size renders
    // at that size rather than scaling 640 x 480 up).
    int resolutionIndex = 4; // 640 x 480
    const RenderResolution &start = kRenderResolutions[resolutionIndex];
    const uint32_t renderWidth = static_cast<uint32_t>(snapshotSize ? gSnapshot.width : start.width);
    const uint32_t renderHeight = static_cast<uint32_t>(snapshotSize ? gSnapshot.height : start.height);
    RenderTarget *targets[2] = {new RenderTarget, new RenderTarget};
    for (RenderTarget *t : targets) {
        createRenderTarget(*t, 0, true, renderWidth, renderHeight, false);
        setRenderTargetWrap(*t, false);
    }
    // The passes' targets and programs are made after the first frame.
    PostProcessing post;

    loadHudImages(*hudTable);
    // Where the Textures window finds the level's pages, the fonts and the HUD pictures.
    mainWindow.panels.textures.atlas = &mainWindow.renderer.atlas;
    mainWindow.panels.textures.engine = mainWindow.engine;
    mainWindow.panels.textures.hud = hudTable;
    onWindowResize(mainWindow);

    mainWindow.frameLoopRunning = 1;
    RedrawGate redraw;
    bool postProcessingReady = false;
    while (mainWindow.frameLoopRunning != 0) {
        runFrame(mainWindow, redraw, targets, post, *hudTable, resolutionIndex);
        // Compiling the passes' programs takes a good part of the start-up: the first picture is
        // shown before it. Both passes start off, so no frame before needs them; nor does it
        // show a panel.
        if (!postProcessingReady) {
            initPanels(mainWindow.panels, mainWindow.window);
            setUpPostProcessing(post);
            compileAmbientOcclusionShader(ambientOcclusionShader);
            // The font files named from an earlier run's answers are checked now, and this
            // run's answers saved; text drawn with one that changed is made again (the title
            // bar's change redraws the window).
            if (checkRememberedFontFiles()) {
                refreshFonts(engine);
                if (mainWindow.titleBar) reopenTitleBarFont(*mainWindow.titleBar);
                releaseTitleBar(mainWindow);
            }
            postProcessingReady = true;
        }
    }

    if (!gSnapshot.active) saveWindowPlace(currentWindowPlace(mainWindow));
    // Tear-down. A load still running owns the level's tables: let it finish first.
    if (gLoadJob.worker.joinable()) gLoadJob.worker.join();
    resetLevel(gLevel);
    releaseLevelRenderer(mainWindow.renderer);
    releasePostProcessing(post);
    destroyShaderProgram(ambientOcclusionShader);
    for (RenderTarget *&t : targets) {
        destroyRenderTarget(t);
        t = nullptr;
    }
    destroyTextureSlotTable(hudTable);
    releaseTitleBar(mainWindow);
    shutDownPanels(mainWindow.panels);
    shutDownEngine(engine);
    return mainWindow.exitCode;
}

bool startHintContains(const MainWindow &mainWindow, int x, int y) {
    if (gLevel.levelReady.load() || gLoadJob.busy.load()) return false;
    return x >= mainWindow.hintLeft && x < mainWindow.hintRight && y >= mainWindow.hintTop &&
           y < mainWindow.hintBottom;
}
