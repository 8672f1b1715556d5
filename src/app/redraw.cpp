// Skipping frames whose picture would not change, and the audit that proves a skip was right.
#include "app/redraw.h"

#include "app/cli/snapshot.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/panels/panels.h"
#include "app/shell_settings.h"
#include "app/title_bar.h"
#include "base/camera.h"
#include "engine/gl.h"
#include "level/level_guard.h"
#include "render/debug_overlay.h"
#include "render/level_renderer.h"
#include "sim/animation.h"
#include "sim/animation_readout.h"

#include <cstdio>

RedrawAudit redrawAudit;

namespace {
bool anyKeyDown(const uint8_t keys[256]) {
    for (int k = 0; k < 256; ++k)
        if (keys[k]) return true;
    return false;
}

bool cameraEases(const Camera &camera) {
    Camera next = camera;
    easeCamera(next, kCameraEasing);
    return std::memcmp(&next, &camera, sizeof camera) != 0;
}

// Every byte of a table: whatever the animation, the character or the edit mode change in it.
template <typename T> void addTable(FrameSignature &s, const DynArray<T> &table) {
    static_assert(std::is_trivially_copyable_v<T>);
    s.add(table.count());
    s.addBytes(table.data(), sizeof(T) * static_cast<size_t>(table.count()));
}
} // namespace

bool decideDrawing(RedrawGate &gate, const RedrawInputs &inputs) {
    const bool input = inputs.eventsHandled != gate.previousEvents;
    const bool changed = !(inputs.signature == gate.previous);
    const bool activity = input || inputs.moving != nullptr;
    const bool draw = activity || changed || gate.previousDrawnForActivity ||
                      gate.framesSinceDrawn + 1 >= RedrawGate::kRefreshFrames;
    gate.previous = inputs.signature;
    gate.previousEvents = inputs.eventsHandled;
    gate.previousDrawnForActivity = activity;
    gate.framesSinceDrawn = draw ? 0 : gate.framesSinceDrawn + 1;
    gate.drawing = draw;
    return draw;
}

const char *whatMovesInLevel(const Level &level, const SimState &sim, const ViewState &view) {
    if (sim.particles.activeList) return "particles";
    if (levelIsAnimating(level, sim.walkBlend)) return "items animate";
    if (animationReadoutChanges(level, sim.commandLog, view.showDebugText)) return "animation read-out";
    return overlayMotion(level, sim, view);
}

const char *whatMoves(const MainWindow &mainWindow) {
    const Engine &engine = gEngine;
    if (gSnapshot.active) return "snapshot";
    if (engine.videoCapture != nullptr) return "capture";
    if (engine.profilerOverlay != 0) return "profiler graph";
    if (gLoadJob.busy.load() != 0 || gLoadJob.done.load() != 0 || shell.levelPath.length() != 0)
        return "load";
    if (mainWindow.dragging || mainWindow.heldButtons != 0 || anyKeyDown(shell.keys.held))
        return "input held";
    if (panelsNeedRedraw(mainWindow.panels)) return "panel changed";
    // The eased values the loop steps this frame. The camera and the letterbox are stepped
    // before the draws, so this very frame shows the step.
    if (cameraEases(engine.camera)) return "camera eases";
    if (eases(shell.letterbox, shell.letterboxTarget.load())) return "letterbox eases";
    if (eases(shell.messageX, shell.messageTargetX)) return "message slides";
    if (eases(shell.loadingTextX, shell.loadingTextTargetX.load())) return "loading text slides";
    if (eases(shell.helpFade, shell.helpFadeTarget)) return "help panel fades";
    return nullptr;
}

void gatherRedrawInputs(const MainWindow &mainWindow, RedrawInputs &inputs) {
    const Engine &engine = gEngine;
    Level &level = gLevel;
    const LevelRenderer &renderer = mainWindow.renderer;
    inputs.eventsHandled = mainWindow.eventsHandled;
    inputs.moving = whatMoves(mainWindow);

    FrameSignature &s = inputs.signature;
    s.clear();
    s.add(engine.camera);
    s.add(engine.width), s.add(engine.height), s.add(mainWindow.titleBarVisible);
    s.add(mainWindow.titleBar && mainWindow.titleBar->ready); // labels made again: a font changed

    s.add(shell.helpFade), s.add(shell.helpFadeTarget);
    for (const auto &unit : shell.textureUnitEnables)
        s.add(unit.load());
    // A showing message counts down every frame; only its coming and going changes the picture.
    s.add(shell.messageSerial), s.add(shell.messageTimer.load() > 0);
    s.add(shell.messageX), s.add(shell.messageTargetX);
    s.addBytes(shell.loadingName.data(), shell.loadingName.size());
    s.add(shell.loadingTextX), s.add(shell.loadingTextTargetX.load());
    s.add(shell.letterbox), s.add(shell.letterboxTarget.load());
    s.add(shell.view), s.add(shell.ssaoEnabled), s.add(shell.bloomEnabled);
    s.add(shell.leftButtonHeld), s.add(shell.rightButtonHeld);
    s.add(shell.wheelShow), s.add(shell.moveShow), s.add(shell.keyShow);

    // View and atlas state: the main thread's own, whatever a load does.
    s.add(renderer.atlas.texture), s.add(renderer.atlas.mipMapping),
        s.add(mainWindow.sim.animatedTextureSteps);
    // Rooms and meshes are built on their first visit and drawn from the next frame on.
    s.add(liveLevelBufferCount(renderer.buffers));
    s.add(level.showFlipped);
    const EditState &edit = mainWindow.sim.edit;
    s.add(edit.scrollPosition1), s.add(edit.scrollTarget1), s.add(edit.scrollPosition2),
        s.add(edit.scrollTarget2);
    s.add(mainWindow.sim.walkBlend), s.add(mainWindow.sim.walkMode);

    LevelReadGuard tables(level);
    s.add(tables.ready());
    if (!tables) return; // a load owns the tables; the frame is drawn anyway ("load")
    // A load writes these too (and the edit selection as it starts).
    s.add(level.texturePageCount), s.add(renderer.atlas.pagesUploaded);
    s.add(edit.selectedItem), s.add(edit.selectedStatic), s.add(edit.gizmoMode);
    // What edit mode draws and moves: the pick point, the selection box, the room statics.
    s.add(edit.pickPoint), s.add(edit.selectionBoxMin), s.add(edit.selectionBoxMax);
    s.add(edit.selectedPlacement), s.add(edit.selectedStaticRoom);
    for (const Room &room : level.rooms)
        addTable(s, room.statics);
    // What of the items the picture shows: where they are and which pose they hold. Their tick
    // counters run on in every drawn frame even while the pose holds, so they are left out
    // (an item whose pose does change is "moving" by itself). Movables keep the bounds they
    // were last drawn with.
    for (const Item &item : level.items) {
        s.add(item.typeId), s.add(item.room), s.add(item.x), s.add(item.y), s.add(item.z), s.add(item.angle);
        s.add(item.flags), s.add(item.movableIndex), s.add(item.spriteSequenceIndex), s.add(item.colour);
        s.add(item.position), s.add(item.angleDegrees), s.add(item.currentAnimation),
            s.add(item.currentFrame);
    }
    addTable(s, level.movables);
    if (!inputs.moving) inputs.moving = whatMovesInLevel(level, mainWindow.sim, shell.view);
}

void beginFrameDrawing(RedrawGate &gate, const MainWindow &mainWindow) {
    gatherRedrawInputs(mainWindow, gate.current);
    const bool draw = decideDrawing(gate, gate.current);
    gEngine.presentFrame = draw ? 1 : 0;
    // The audit draws every frame in full to look at what a skip would have hidden.
    if (draw || redrawAudit.enabled) return;
    // Clears and draws of every target respect the scissor box: nothing reaches a pixel, while
    // uploads and the loop's own logic go on as usual.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
}

void auditFrameDrawing(const RedrawGate &gate, MainWindow &mainWindow) {
    RedrawAudit &a = redrawAudit;
    if (!a.enabled) return;
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    if (width <= 0 || height <= 0) return;
    a.picture.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, a.picture.data());
    ++a.framesChecked;
    if (gate.drawing) {
        a.shown.swap(a.picture);
    } else if (a.picture != a.shown) {
        ++a.missed;
        std::fprintf(stderr,
                     "redraw audit: a skipped frame (check %lld) differs from the picture on screen\n",
                     static_cast<long long>(a.framesChecked));
    }
}

void endFrameDrawing(const RedrawGate &gate) {
    if (!gate.drawing) glDisable(GL_SCISSOR_TEST);
}
