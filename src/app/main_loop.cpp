// The main loop: first tick, 31 steps per frame, tear-down.
#include "app/main_loop.h"

#include "app/main_window.h"
#include "app/frame_timing.h"
#include "app/globals.h"
#include "app/hud.h"
#include "app/input.h"
#include "app/panels.h"
#include "app/idle_wait.h"
#include "app/redraw.h"
#include "app/snapshot.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/post_process.h"
#include "engine/render_state.h"
#include "engine/render_target.h"
#include "app/shell_settings.h"
#include "level/level_guard.h"
#include "platform/platform.h"
#include "platform/vk_codes.h"
#include "render/atlas.h"
#include "render/debug_overlay.h"
#include "render/render_buffers.h"
#include "render/render_level.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

const RenderResolution kRenderResolutions[8] = {{40, 30},   {80, 60},   {160, 120},  {320, 240},
                                                {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
long long framesEnded = 0;
long long framesPresented = 0;
int snapshotExitCode = 0;
void (*afterFrameHook)(MainWindow &mainWindow) = nullptr;

int stepResolutionIndex(int index, int step) { return ((index + step) % 8 + 8) % 8; }

namespace {
const char *const kDefaultLevel = "Tomb Raider Levels\\lair.tr4";
const char *const kIncompatible = "Incompatible Video Card! \n"
                                  "You will  need a Videocard that supports OpenGL 2.0+\n"
                                  "Has at least 128mb GPU memory\n"
                                  "and supports shader model 3+";

char g_resolutionMessage[64];
char g_loadingName[4096]; // the "Loading %s" line keeps pointing here while levelTitle changes
std::string g_jobPath;
RedrawGate g_redraw;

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

bool pressed(int key) { return PressedKeys[key] != 0; }

void showToggle(uint8_t &flag, const char *on, const char *off) {
    flag ^= 1;
    showMessage(flag ? on : off);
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
    if (error >= 0x500 && error <= 0x505) shell.messageText.store(kTexts[error - 0x500]);
}

// Once a level is in: its name in the title bar and a line that says what it holds. The
// worker has finished, so its tables hold still while they are counted.
void announceLevel() {
    if (!gLoadJob.outcome.loaded) return;
    // The name the load started with: a drop during the load has already changed levelTitle.
    if (gMainWindow) showLevelName(*gMainWindow, g_loadingName);
    static char summary[512];
    const int32_t rooms = gLevel.generation == 5 ? gLevel.roomsTRC.count() : gLevel.rooms.count();
    std::snprintf(summary, sizeof summary, "%s: generation %d, %d rooms, %d items", g_loadingName,
                  static_cast<int>(gLevel.generation), static_cast<int>(rooms),
                  static_cast<int>(gLevel.items.count()));
    showMessage(summary);
}

// Shows what the load worker reported since the last frame.
void pumpLoadProgress(LoadProgress &progress) {
    static uint32_t seen = 0;
    uint32_t serial = progress.serial.load(std::memory_order_acquire);
    if (serial != seen) {
        seen = serial;
        showMessage(progress.text.load(), progress.frames.load());
    }
    // An accepted file starts with the level's own textures only.
    if (progress.accepted.exchange(0))
        for (int unit = 0; unit < 4; ++unit) shell.textureUnitEnables[unit].store(unit == 0 ? 1 : 0);
}

void pollLoadJob() {
    pumpLoadProgress(gLoadJob.progress);
    if (!gLoadJob.done.load()) return;
    shell.loadingTextTargetX.store(-1.0f);
    shell.letterboxTarget.store(1.0f);
    LevelReadGuard tables(gLevel); // not ready: the load was refused and left nothing to upload
    const bool pages = tables && gLevel.texturePages.count() != 0;
    bool allIn = !pages || uploadTexturePages(gLevel);
    if (pages) showMessage(kMipMappingOff);
    if (allIn && tables) announceLevel();
    if (allIn) {
        freeLoadingScreen(gLoadingScreen);
        gLoadJob.done.store(0);
    }
}

void startQueuedLoad(TextureSlotTable &hudTable) {
    // Two loads never run at once: a path that arrives during a load waits here (the latest
    // wins) until the worker has finished.
    if (levelPath.length() == 0 || gLoadJob.busy.load()) return;
    buildLoadingScreen(gLoadingScreen, gEngine, hudTable);
    releaseLevelBuffers(); // the worker empties the tables but cannot make GL calls
    resetLevel(gLevel);
    g_jobPath = openablePath(std::string(levelPath.view()));
    std::snprintf(g_loadingName, sizeof g_loadingName, "%s", levelTitle.c_str());
    shell.loadingName = g_loadingName;
    if (startLoadJob(gLoadJob, gLevel, g_jobPath.c_str())) {
        shell.loadingTextTargetX.store(0.0125f);
        shell.letterboxTarget.store(1.0f);
    }
    levelPath = "";
}

void runFrame(MainWindow &mainWindow, RenderTarget *targets[2], BloomChain &bloom, TextureSlotTable &hudTable,
              int &resolutionIndex) {
    Engine &engine = gEngine;
    Camera &camera = engine.camera;
    engineBeginFrame(engine); // 1
    // A panel whose picture changed (a slider let go, a panel shown) counts as input for the gate.
    beginFrameDrawing(g_redraw, mainWindow);
    {
        VX_PROFILE_SCOPE("GameLoop"); // 2
        glDepthRange(0, 1);           // 3
        bindRenderTarget(*targets[0]);
        clearRenderTarget(*targets[0], 0, 0, 0, 0, 1.0f);
        clearEngine(engine, 0, 0, 0, 0, 1.0f);
        setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_BLEND); // 4

        camera.speed = 8.0f; // 5
        camera.fieldOfView = 90;
        updateCamera(camera, kCameraEasing);
        glPushMatrix();
        keyboardCameraControl(engine, 1.0f, -1.0f, 1.0f);
        setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);

        if (pressed('3')) shell.drawSwitch3 ^= 1; // 6
        if (pressed('4')) shell.drawSwitch4 ^= 1;
        if (pressed('5')) gLevel.showAlphaFaces ^= 1;
        if (pressed('6')) gLevel.showRoomBoxes ^= 1;
        if (pressed('7')) gLevel.showItemLabels ^= 1;
        if (pressed(VK_OEM_3)) gLevel.scrollTarget1 += 1500;
        if (pressed(VK_OEM_1)) gLevel.scrollTarget1 -= 1500;
        if (pressed(VK_TAB)) {
            gLevel.walkMode = 1 - gLevel.walkMode.load();
            shell.letterboxTarget.store(gLevel.walkMode <= 0 ? 0.8f : 1.0f);
        }

        Vec4 position = camera.position, forward = cameraForward(camera), up = cameraUp(camera),
             side = cameraSide(camera);
        RenderLevel(gLevel, engine, position, forward, up, side, shell.drawSwitch3, shell.drawSwitch4, // 7
                    shell.textureUnitEnables[0].load());

        setTextureUnits(engine, true, false, false, false); // 8
        setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
        glColor4f(1, 1, 1, 1);

        if (shell.loadingName) // 9
            drawTextF(engine, shell.loadingTextX, 0.95f, 65, "Loading %s", shell.loadingName);
        shell.loadingTextX = ease(shell.loadingTextX, shell.loadingTextTargetX.load());

        checkGlError(); // 10

        glColor4f(0, 1, 0, 1); // 11
        glDisable(GL_LIGHTING);
        setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_BLEND);
        setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE);
        setTextureUnits(engine, false, false, false, false);

        setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE); // 12
        setTextureUnits(engine, true, false, false, false);
        glPushMatrix();
        runLoadingScreen(gLoadingScreen);
        glPopMatrix();
        setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
        setTextureUnits(engine, true, false, false, false);
        glLoadIdentity();
        setRenderState(RS_NO_CULL | RS_NO_DEPTH | RS_OPAQUE);

        buildPanels(mainWindow); // the sliders move before the passes read them

        if (pressed('N')) showToggle(shell.ssaoEnabled, "SSAO on", "SSAO off"); // 13
        if (pressed('B')) showToggle(shell.bloomEnabled, "Bloom on", "Bloom off");

        // 14-16: ambient occlusion, then bloom, each into the other target.
        int pingPong = runPostProcessing(shell.ssaoEnabled, shell.bloomEnabled, ambientOcclusionShader,
                                         ssaoControls(gSsaoPanel), bloom, targets);

        shell.letterbox = ease(shell.letterbox, shell.letterboxTarget.load()); // 17
        if (pressed(vkF(4))) shell.letterboxTarget.store(shell.letterboxTarget.load() >= 1.0f ? 0.8f : 1.0f);

        {
            VX_PROFILE_SCOPE("FinalBlit"); // 18
            bindWindowTarget(engine);
            clearEngine(engine, 0, 0, 0, 0, 1.0f);
            bindColourTexture(*targets[pingPong]);
            glColor4f(1, 1, 1, 1);
            drawQuad(-shell.letterbox, shell.letterbox);
        }

        glPopMatrix(); // 19
        setTextureUnits(engine, true, false, false, false);
        glEnable(GL_TEXTURE_2D);
        setClientArrays(0);

        drawTextF(engine, shell.messageX, 0.9f, 65, "%s", shell.messageText.load()); // 20
        shell.messageX = ease(shell.messageX, shell.messageTargetX);
        int32_t timer = shell.messageTimer.load();
        if (timer > 0) {
            shell.messageTimer.store(timer - 1);
            shell.messageTargetX = 0.0125f;
        } else {
            shell.messageTargetX = -1.0f;
        }

        glEnable(GL_LIGHTING); // 21
        if (LevelReadGuard tables{gLevel}) RenderDebug(gLevel, engine, position, forward, up, side);
        glDisable(GL_LIGHTING);

        if (gLevel.walkMode < 1.0f && shell.helpFade < 0.9f) drawHelpPanel(engine, hudTable); // 22

        shell.helpFade = ease(shell.helpFade, shell.helpFadeTarget); // 23
        if (pressed(vkF(5))) shell.helpFadeTarget = 1 - shell.helpFadeTarget;
        if (pressed(vkF(6))) gLevel.hideShelves ^= 1;
        if (pressed(vkF(3))) showToggle(shell.textureViewer, "Texturing on", "Texturing off");
        if (shell.textureViewer) drawTextureThumbnails(engine);

        pollLoadJob(); // 24
    }                  // 25: the "GameLoop" scope closes

    handleKeys(mainWindow, engine, gLevel); // 26

    drawPanels(engine.presentFrame != 0);
    // The title bar is part of the window: it is drawn over the top rows just before the swap.
    drawTitleBar(mainWindow);

    // --snapshot reads the back buffer, so it looks at the frame before the swap.
    int exitCode = 0;
    if (gSnapshot.active && snapshotFrame(gSnapshot, engine, exitCode)) {
        snapshotExitCode = exitCode;
        onWindowClose(mainWindow);
    }
    auditFrameDrawing(g_redraw, mainWindow);

    shell.frameRateCap = 60; // 27
    engineEndFrame(engine, shell.frameRateCap);
    endFrameDrawing(g_redraw);
    sleepWhileIdle(g_redraw, 60);
    ++framesEnded;
    framesPresented += engine.presentFrame;
    if (afterFrameHook) afterFrameHook(mainWindow);

    if (pressed('M')) showMessage(setMipMapping(gLevel, !gLevel.mipMapping)); // 28

    int step = pressed(VK_OEM_PERIOD) ? 1 : pressed(VK_OEM_COMMA) ? -1 : 0; // 29
    if (step != 0) {
        resolutionIndex = stepResolutionIndex(resolutionIndex, step);
        const RenderResolution &r = kRenderResolutions[resolutionIndex];
        for (int i = 0; i < 2; ++i)
            resizeRenderTarget(*targets[i], static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height));
        std::snprintf(g_resolutionMessage, sizeof g_resolutionMessage, "Render resolution %1.0f %1.0f",
                      r.width, r.height);
        showMessage(g_resolutionMessage);
    }

    pumpEvents(mainWindow); // 30

    startQueuedLoad(hudTable); // 31
}
} // namespace

int runMainLoop(MainWindow &mainWindow, const char *startLevel) {
    Engine &engine = gEngine;
    // A snapshot of a given size gets a window whose view is exactly that size.
    bool snapshotSize = gSnapshot.active && gSnapshot.width > 0 && gSnapshot.height > 0;
    setClientSize(mainWindow, snapshotSize ? gSnapshot.width : 1280,
                  mainWindow.titleBarHeight + (snapshotSize ? gSnapshot.height : 720)); // 1
    showPlatformWindow(mainWindow.window);

    if (!initialiseEngine(engine, mainWindow.window, 1280, 720)) { // 2
        showMessageBox("Vantolex", kIncompatible);
        onWindowClose(mainWindow);
        shutDownEngine(engine);
        return 1;
    }

    int width = 0, height = 0; // 3
    clientSize(mainWindow, width, height);
    setViewport(engine, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    TextureSlotTable *hudTable = createTextureSlotTable(engine);

    levelPath = kDefaultLevel; // 4
    levelTitle = kDefaultLevel;
    if (startLevel) queueLevel(startLevel);

    RenderTarget *targets[2] = {new RenderTarget, new RenderTarget}; // 5
    for (RenderTarget *t : targets) {
        createRenderTarget(*t, 0, true, 800, 600, false);
        setRenderTargetWrap(*t, false);
    }

    BloomChain *bloom = createBloomChain(128, 128); // 6
    setUpBloomChain(*bloom);
    compileAmbientOcclusionShader(ambientOcclusionShader);

    loadHudImages(*hudTable); // 7
    onWindowResize(mainWindow);         // 8
    initPanels(mainWindow);

    int resolutionIndex = 4; // 9
    for (RenderTarget *t : targets) {
        if (snapshotSize) // render at the size asked rather than scaling 640 x 480 up
            resizeRenderTarget(*t, static_cast<uint32_t>(gSnapshot.width), static_cast<uint32_t>(gSnapshot.height));
        else
            resizeRenderTarget(*t, 640, 480);
    }
    glFinish();

    gLevel.engine = &engine; // 10
    gLevel.textureSlots = createTextureSlotTable(engine);

    mainWindow.frameLoopRunning = 1; // 11
    while (mainWindow.frameLoopRunning != 0)
        runFrame(mainWindow, targets, *bloom, *hudTable, resolutionIndex);

    // Tear-down. A load still running owns the level's tables: let it finish first.
    if (gLoadJob.worker.joinable()) gLoadJob.worker.join();
    resetLevel(gLevel);
    deleteLevelTextures(gLevel);
    releaseBloomChain(*bloom);
    destroyShaderProgram(ambientOcclusionShader);
    for (RenderTarget *&t : targets) {
        destroyRenderTarget(t);
        t = nullptr;
    }
    destroyTextureSlotTable(hudTable);
    destroyTextureSlotTable(gLevel.textureSlots);
    gLevel.textureSlots = nullptr;
    releaseTitleBar(mainWindow);
    shutDownPanels();
    shutDownEngine(engine);
    destroyBloomChain(bloom);
    return snapshotExitCode;
}
