// Skipping frames whose picture would not change.
#include "app/redraw.h"

#include "app/main_window.h"
#include "app/globals.h"
#include "app/snapshot.h"
#include "engine/gl.h"
#include "app/shell_settings.h"
#include "render/render_buffers.h"
#include "render/render_level.h"

namespace {
bool anyKeyDown(const uint8_t keys[256]) {
    for (int k = 0; k < 256; ++k)
        if (keys[k]) return true;
    return false;
}
} // namespace

bool decideDrawing(RedrawGate &gate, const RedrawInputs &inputs) {
    const bool input = inputs.eventsHandled != gate.previousEvents;
    const bool changed = !(inputs.signature == gate.previous);
    const bool activity = input || inputs.busy;
    const bool draw = activity || changed || gate.previousDrawnForActivity ||
                      gate.framesSinceDrawn + 1 >= RedrawGate::kRefreshFrames;
    gate.previous = inputs.signature;
    gate.previousEvents = inputs.eventsHandled;
    gate.previousDrawnForActivity = activity;
    gate.framesSinceDrawn = draw ? 0 : gate.framesSinceDrawn + 1;
    gate.drawing = draw;
    return draw;
}

void gatherRedrawInputs(const MainWindow &mainWindow, RedrawInputs &inputs) {
    const Engine &engine = gEngine;
    const Level &level = gLevel;
    inputs.eventsHandled = mainWindow.eventsHandled;
    inputs.busy = gSnapshot.active || engine.videoCapture != nullptr || engine.profilerOverlay != 0 ||
                  gLoadJob.busy.load() != 0 || gLoadJob.done.load() != 0 || levelPath.length() != 0 ||
                  mainWindow.dragging || mainWindow.heldButtons != 0 || anyKeyDown(engine.keys);

    FrameSignature &s = inputs.signature;
    s.clear();
    // While a load runs the worker owns the level's tables and counts; the frame is drawn
    // anyway, so the signature need not read them.
    if (gLoadJob.busy.load()) return;
    s.add(engine.camera);
    s.add(engine.width), s.add(engine.height), s.add(mainWindow.titleBarVisible);

    s.add(shell.helpFade), s.add(shell.helpFadeTarget);
    for (const auto &unit : shell.textureUnitEnables)
        s.add(unit.load());
    // A showing message counts down every frame; only its coming and going changes the picture.
    s.add(shell.messageText.load()), s.add(shell.messageTimer.load() > 0);
    s.add(shell.messageX), s.add(shell.messageTargetX);
    s.add(shell.loadingName), s.add(shell.loadingTextX), s.add(shell.loadingTextTargetX.load());
    s.add(shell.letterbox), s.add(shell.letterboxTarget.load());
    s.add(shell.drawSwitch3), s.add(shell.drawSwitch4), s.add(shell.ssaoEnabled), s.add(shell.bloomEnabled);
    s.add(shell.textureViewer), s.add(shell.leftButtonHeld), s.add(shell.rightButtonHeld);
    s.add(shell.wheelShow), s.add(shell.moveShow), s.add(shell.keyShow);

    s.add(level.levelReady.load()), s.add(level.texturePageCount), s.add(level.pagesUploaded);
    s.add(level.atlasTexture), s.add(level.mipMapping), s.add(animatedTextureSteps);
    // Rooms and meshes are built on their first visit and drawn from the next frame on.
    s.add(liveLevelBufferCount());
    s.add(level.hideShelves), s.add(level.showSectorDebug), s.add(level.showDebugText);
    s.add(level.showAlphaFaces), s.add(level.showRoomBoxes), s.add(level.showItemLabels);
    s.add(level.scrollPosition1), s.add(level.scrollTarget1), s.add(level.scrollPosition2),
        s.add(level.scrollTarget2);
    s.add(level.walkBlend), s.add(level.walkMode.load());
}

void beginFrameDrawing(RedrawGate &gate, const MainWindow &mainWindow) {
    gatherRedrawInputs(mainWindow, gate.current);
    const bool draw = decideDrawing(gate, gate.current);
    gEngine.presentFrame = draw ? 1 : 0;
    if (draw) return;
    // Clears and draws of every target respect the scissor box: nothing reaches a pixel, while
    // uploads and the loop's own logic go on as usual.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
}

void endFrameDrawing(const RedrawGate &gate) {
    if (!gate.drawing) glDisable(GL_SCISSOR_TEST);
}
