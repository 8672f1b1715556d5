// --snapshot: open the window (off-screen without a display), load a level, wait for its pages,
// place the camera the options ask for and save a frame as a BMP or PNG, then close. How users
// make level previews of what the window shows and how the renderer is tested end to end.
// main() parses the options into gSnapshot and runs the window; the main loop sizes the window
// and its render targets to --size and calls snapshotFrame before each buffer swap.
#pragma once

#include <cstdint>
#include <string>

struct Engine;
struct Camera;
struct SimState;
struct ViewState;

struct Level;

// Where the camera is put once the level is in: where the level starts it (behind the
// character, as Home puts it, else the free camera's own start), over the whole level, or
// before one room or item as the level explorer's go-to puts it.
enum class SnapshotView { Start, Overview, Room, Item };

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
    SnapshotView view = SnapshotView::Start;                                     // when no --camera is given
    int32_t viewIndex = -1; // the room or item of room:N and item:N
    bool verbose = false;   // --verbose after --snapshot
    // Run-time state of snapshotFrame.
    bool levelIn = false;
    int32_t framesCounted = 0;
};

extern SnapshotRequest gSnapshot;

// Parses "--snapshot OUT.bmp [--frames N] [--size WxH] [--camera X,Y,Z,YAW,PITCH | --view V] LEVEL"
// starting at argv[first] (which is "--snapshot"); the options may come in any order after
// OUT.bmp, and "--" ends the options. False with a message in `error` on bad usage.
bool parseSnapshotArguments(int argc, char **argv, int first, SnapshotRequest &out, std::string &error);

// Turns --view into a camera (hasCamera and its five numbers) for the loaded level; false with
// the reason in `error` when the level has no such room or item.
bool resolveSnapshotView(SnapshotRequest &request, Level &level, const SimState &sim, const Camera &camera,
                         std::string &error);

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
