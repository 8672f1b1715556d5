// --snapshot: open the window, load a level, wait for its pages, render until the view has come
// to rest (or exactly --frames N) and save the last frame as a BMP or PNG, then close. How users make level
// previews and how the renderer is tested end to end.
//
// Wiring into the program (main.cpp and the main loop):
//   1. main(): when argv[i] is "--snapshot", call parseSnapshotArguments(argc, argv, i, request,
//      error). On false print "vantolex: <error>" and the usage text to stderr and exit 2.
//      On true run the window on request.level with `gSnapshot = request` (the global below;
//      its `active` is set by the parser).
//   2. runMainLoop(), step 1: if gSnapshot.active and gSnapshot.width > 0, size the window so
//      that the viewport (the client area below the title bar) is width x height:
//      setClientSize(form, width, titleBarHeight + height) (onWindowResize at step 8 then sets the
//      viewport). Recommended as well: at step 9 resize both render targets to width x height
//      instead of 640 x 480, so the picture is rendered at the size asked, not scaled up.
//   3. runFrame(), right after drawTitleBar(form) and before engineEndFrame() (the buffer swap):
//          int exitCode = 0;
//          if (gSnapshot.active && snapshotFrame(gSnapshot, engine, mainWindow.sim, exitCode)) {
//              mainWindow.exitCode = exitCode; // runMainLoop returns it instead of 0
//              onWindowClose(form);               // the loop ends after this frame
//          }
//      snapshotFrame reads the back buffer, so it must run before the swap. It also places the
//      camera each frame once the level is in (call it before the camera of the next frame is
//      updated, which the position above guarantees).
//   4. runMainLoop() returns mainWindow.exitCode (0 when no snapshot ran) after its tear-down.
#pragma once

#include <cstdint>
#include <string>

struct Engine;
struct Camera;
struct SimState;
struct ViewState;

struct SnapshotRequest {
    bool active = false;
    std::string outPath;
    std::string level;
    int32_t frames = 3;            // frames rendered after the level is in; the last is saved
    bool framesGiven = false;      // --frames: exactly that many; else at least that many, and on
                                   // until the camera has come to rest
    int32_t width = 0, height = 0; // viewport size; 0 keeps the window's own
    bool hasCamera = false;
    float cameraX = 0, cameraY = 0, cameraZ = 0, cameraYaw = 0, cameraPitch = 0; // degrees
    // Run-time state of snapshotFrame.
    bool levelIn = false;
    int32_t framesCounted = 0;
};

extern SnapshotRequest gSnapshot;

// Parses "--snapshot OUT.bmp [--frames N] [--size WxH] [--camera X,Y,Z,YAW,PITCH] LEVEL"
// starting at argv[first] (which is "--snapshot"); the options may come in any order after
// OUT.bmp, and "--" ends the options. False with a message in `error` on bad usage.
bool parseSnapshotArguments(int argc, char **argv, int first, SnapshotRequest &out, std::string &error);

// Puts the free camera at the requested place (position and target both, angles and their
// targets both, so nothing eases) in free-camera mode, with the help panel out of the way.
void applySnapshotCamera(const SnapshotRequest &request, Camera &camera, SimState &sim, ViewState &view);

// What snapshotFrame looks at, taken from the load job and the level each frame.
struct SnapshotObservation {
    bool loadFinished = false; // a load was started and its pages are all in the atlas
    bool levelReady = false;
    const char *message = nullptr; // the load driver's text for a refused level
    bool atRest = false;           // the camera and the eased overlays no longer move
};
// Without --frames, the most frames waited for the camera to come to rest.
constexpr int32_t kSnapshotRestLimit = 1200;
enum class SnapshotStep { Wait, Render, Save, Refused };
// The pure state machine: Wait until the load has finished, then Render `frames` - 1 frames and
// Save on the last (without --frames, not before the view is at rest, or kSnapshotRestLimit
// frames have passed); Refused when the level was not loaded.
SnapshotStep advanceSnapshot(SnapshotRequest &request, const SnapshotObservation &seen);

// Called once per frame just before the buffer swap. True means "close now" with `exitCode`:
// 0 after the picture was written, 1 when the level was refused or the file could not be
// written (the reason goes to stderr).
bool snapshotFrame(SnapshotRequest &request, Engine &engine, SimState &sim, int &exitCode);
