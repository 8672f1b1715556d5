// --snapshot: options, camera placement, and the per-frame step that saves the picture.
#include "app/cli/snapshot.h"
#include "sim/sim_state.h"

#include "app/globals.h"
#include "app/panels/explorer_rows.h"
#include "app/shell_settings.h"
#include "base/camera.h"
#include "capture/bmp.h"
#include "capture/png.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "level/level.h"
#include "level/level_guard.h"
#include "level/load_job.h"
#include "sim/follow_camera.h"
#include "sim/overview_camera.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

SnapshotRequest gSnapshot;

namespace {
constexpr int32_t kMaxFrames = 1000000;
constexpr int32_t kMaxSide = 16384;

bool parseInt(const char *text, int32_t low, int32_t high, int32_t &out) {
    if (!text || !*text) return false;
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parseSize(const char *text, int32_t &width, int32_t &height) {
    const char *x = std::strchr(text, 'x');
    if (!x) return false;
    std::string w(text, x);
    return parseInt(w.c_str(), 1, kMaxSide, width) && parseInt(x + 1, 1, kMaxSide, height);
}

bool parseCamera(const char *text, float values[5]) {
    const char *p = text;
    for (int i = 0; i < 5; ++i) {
        errno = 0;
        char *end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p || errno != 0 || !std::isfinite(v)) return false;
        values[i] = v;
        if (i < 4) {
            if (*end != ',') return false;
            p = end + 1;
        } else if (*end != '\0') {
            return false;
        }
    }
    return true;
}
// "start", "overview", "room:N" or "item:N".
bool parseView(const char *text, SnapshotView &view, int32_t &index) {
    if (std::strcmp(text, "start") == 0) return view = SnapshotView::Start, true;
    if (std::strcmp(text, "overview") == 0) return view = SnapshotView::Overview, true;
    for (auto [prefix, kind] :
         {std::pair{"room:", SnapshotView::Room}, std::pair{"item:", SnapshotView::Item}})
        if (std::strncmp(text, prefix, 5) == 0 && parseInt(text + 5, 0, INT32_MAX, index))
            return view = kind, true;
    return false;
}

// The camera has reached its targets (a step of its easing changes nothing) and the eased parts
// of the picture have stopped: what the window shows from now on holds still.
bool viewAtRest(const Camera &camera, const SimState &sim) {
    Camera next = camera;
    easeCamera(next, 0.128f);
    if (std::memcmp(&next, &camera, sizeof camera) != 0) return false;
    auto settled = [](float value, float target) { return value + (target - value) * 0.1f == value; };
    return settled(shell.letterbox, shell.letterboxTarget.load()) &&
           settled(shell.loadingTextX, shell.loadingTextTargetX.load()) &&
           settled(shell.helpFade, shell.helpFadeTarget) && settled(shell.messageX, shell.messageTargetX) &&
           settled(sim.walkBlend, sim.walkMode);
}
} // namespace

bool parseSnapshotArguments(int argc, char **argv, int first, SnapshotRequest &out, std::string &error) {
    out = SnapshotRequest{};
    int i = first + 1;
    if (i >= argc || argv[i][0] == '\0') {
        error = "missing OUT.bmp after --snapshot";
        return false;
    }
    out.outPath = argv[i++];
    // Only the two formats it writes: OUT.jpg would otherwise hold a BMP under a name that says
    // otherwise.
    const std::string &o = out.outPath;
    if (!isPngPath(o) && !(o.size() >= 4 && strcasecmp(o.c_str() + o.size() - 4, ".bmp") == 0)) {
        error = "--snapshot writes a .bmp or .png picture, not " + o;
        return false;
    }
    bool optionsEnded = false, viewGiven = false;
    for (; i < argc; ++i) {
        const char *a = argv[i];
        auto value = [&](const char *option) -> const char * {
            if (i + 1 >= argc) {
                error = std::string("missing value after ") + option;
                return nullptr;
            }
            return argv[++i];
        };
        if (!optionsEnded && std::strcmp(a, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::strcmp(a, "--frames") == 0) {
            const char *v = value(a);
            if (!v) return false;
            if (!parseInt(v, 1, kMaxFrames, out.frames)) {
                error = std::string("--frames wants a whole number from 1 to 1000000, not ") + v;
                return false;
            }
            out.framesGiven = true;
        } else if (!optionsEnded && std::strcmp(a, "--size") == 0) {
            const char *v = value(a);
            if (!v) return false;
            if (!parseSize(v, out.width, out.height)) {
                error = std::string("--size wants WIDTHxHEIGHT (1 to 16384 each), not ") + v;
                return false;
            }
        } else if (!optionsEnded && std::strcmp(a, "--camera") == 0) {
            const char *v = value(a);
            if (!v) return false;
            float c[5];
            if (!parseCamera(v, c)) {
                error = std::string("--camera wants X,Y,Z,YAW,PITCH (five numbers), not ") + v;
                return false;
            }
            out.hasCamera = true;
            out.cameraX = c[0], out.cameraY = c[1], out.cameraZ = c[2], out.cameraYaw = c[3],
            out.cameraPitch = c[4];
        } else if (!optionsEnded && std::strcmp(a, "--view") == 0) {
            const char *v = value(a);
            if (!v) return false;
            if (!parseView(v, out.view, out.viewIndex)) {
                error = std::string("--view wants start, overview, room:N or item:N, not ") + v;
                return false;
            }
            viewGiven = true;
        } else if (!optionsEnded && std::strcmp(a, "--verbose") == 0) {
            out.verbose = true;
        } else if (!optionsEnded && a[0] == '-' && a[1] != '\0') {
            error = std::string("unknown option ") + a;
            return false;
        } else {
            if (!out.level.empty()) {
                error = "more than one LEVEL given";
                return false;
            }
            out.level = a;
        }
    }
    if (out.level.empty()) {
        error = "missing LEVEL after --snapshot OUT.bmp";
        return false;
    }
    if (viewGiven && out.hasCamera) {
        error = "--camera and --view both place the camera: give one";
        return false;
    }
    out.active = true;
    return true;
}

bool resolveSnapshotView(SnapshotRequest &request, Level &level, const SimState &sim, const Camera &camera,
                         std::string &error) {
    if (request.hasCamera) return true;
    Camera goal = camera;
    char reason[96];
    switch (request.view) {
    case SnapshotView::Start: bringCameraHome(level, goal, sim.startCamera); break;
    case SnapshotView::Overview: {
        Vec4 low, high;
        if (!levelStartBox(level, low, high)) break; // no room has geometry: the start camera, then
        // The view's projection is square whatever the picture's shape (the target is stretched).
        const OverviewCamera overview = overviewCamera(low, high, 90, 1);
        goal.targetPosition = overview.position;
        goal.targetYaw = overview.yaw, goal.targetPitch = overview.pitch;
        break;
    }
    case SnapshotView::Room: {
        const bool fifth = level.roomsTRC.count() > 0;
        const int32_t rooms = fifth ? level.roomsTRC.count() : level.rooms.count();
        if (request.viewIndex >= rooms) {
            std::snprintf(reason, sizeof reason, "room:%d: the level has %d rooms, numbered from 0",
                          request.viewIndex, rooms);
            error = reason;
            return false;
        }
        const CameraGoal g = fifth ? roomGoalTRC(level.roomsTRC[request.viewIndex], camera.targetYaw)
                                   : roomGoal(level.rooms[request.viewIndex], camera.targetYaw);
        goal.targetPosition = g.position, goal.targetYaw = g.yaw, goal.targetPitch = g.pitch;
        break;
    }
    case SnapshotView::Item: {
        if (request.viewIndex >= level.items.count()) {
            std::snprintf(reason, sizeof reason, "item:%d: the level has %d items, numbered from 0",
                          request.viewIndex, level.items.count());
            error = reason;
            return false;
        }
        const CameraGoal g = itemGoal(level.items[request.viewIndex], camera.targetYaw);
        goal.targetPosition = g.position, goal.targetYaw = g.yaw, goal.targetPitch = g.pitch;
        break;
    }
    }
    request.hasCamera = true;
    request.cameraX = goal.targetPosition.x, request.cameraY = goal.targetPosition.y;
    request.cameraZ = goal.targetPosition.z;
    request.cameraYaw = goal.targetYaw, request.cameraPitch = goal.targetPitch;
    return true;
}

void applySnapshotCamera(const SnapshotRequest &request, Camera &camera, SimState &sim, ViewState &view) {
    // A load puts the view back into walk mode; a preview wants the free camera, and the help
    // panel (shown while the camera flies free) out of the picture.
    sim.walkMode = 0.0f;
    sim.walkBlend = 0.0f;
    view.hideShelves = 1; // nor the edit mode's side lists and banner
    shell.helpFade = 1.0f;
    shell.helpFadeTarget = 1.0f;
    // The eased overlays at their resting places at once, the status line out of the picture:
    // a preview shows the level, and waits on nothing that slides.
    shell.messageTimer.store(0);
    shell.messageX = shell.messageTargetX = -1.0f;
    shell.loadingTextX = shell.loadingTextTargetX.load();
    shell.letterbox = shell.letterboxTarget.load();
    if (!request.hasCamera) return;
    camera.position = make(request.cameraX, request.cameraY, request.cameraZ);
    camera.targetPosition = camera.position;
    camera.previousTargetPosition = camera.position;
    camera.yaw = camera.targetYaw = request.cameraYaw;
    camera.pitch = camera.targetPitch = request.cameraPitch;
}

SnapshotStep advanceSnapshot(SnapshotRequest &request, const SnapshotObservation &seen) {
    if (!request.levelIn) {
        if (!seen.loadFinished) return SnapshotStep::Wait;
        if (!seen.levelReady) return SnapshotStep::Refused;
        // The frame just drawn may predate the camera: count from the next one.
        request.levelIn = true;
        request.framesCounted = 0;
        return SnapshotStep::Render;
    }
    ++request.framesCounted;
    if (request.framesCounted < request.frames) return SnapshotStep::Render;
    if (request.framesGiven || seen.atRest || request.framesCounted >= kSnapshotRestLimit)
        return SnapshotStep::Save;
    return SnapshotStep::Render;
}

bool snapshotFrame(SnapshotRequest &request, Engine &engine, SimState &sim, int &exitCode) {
    SnapshotObservation seen;
    // Finished: a load was started (the loading name is set and no path waits), the worker is
    // through, and the main loop's poll has put every page into the atlas (it clears done then).
    seen.loadFinished = !shell.loadingName.empty() && shell.levelPath.length() == 0 &&
                        gLoadJob.busy.load() == 0 && gLoadJob.done.load() == 0;
    seen.levelReady = gLevel.levelReady.load() != 0;
    // The worker writes the outcome as it ends; it is ours only once the job is through (the
    // poll has acquired done and cleared it, and busy is down).
    if (seen.loadFinished) seen.message = gLoadJob.outcome.message;
    seen.atRest = viewAtRest(engine.camera, sim);

    SnapshotStep step = advanceSnapshot(request, seen);
    if (step == SnapshotStep::Wait) return false;
    if (step == SnapshotStep::Refused) {
        const char *message = seen.message ? seen.message : shell.messageText.c_str();
        std::fprintf(stderr, "vantolex: %s: %s\n", request.level.c_str(),
                     message && *message ? message : "the level could not be loaded");
        exitCode = 1;
        return true;
    }
    if (!request.hasCamera) {
        LevelReadGuard tables(gLevel); // the load is through: the tables hold still
        std::string error;
        if (tables && !resolveSnapshotView(request, gLevel, sim, engine.camera, error)) {
            std::fprintf(stderr, "vantolex: %s: %s\n", request.level.c_str(), error.c_str());
            exitCode = 2;
            return true;
        }
    }
    applySnapshotCamera(request, engine.camera, sim, shell.view);
    if (step == SnapshotStep::Render) return false;

    const int32_t w = static_cast<int32_t>(engine.width), h = static_cast<int32_t>(engine.height);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::string error;
    const bool written = isPngPath(request.outPath)
                             ? writePng32(request.outPath, w, h, pixels.data(), &error)
                             : writeBmp32(request.outPath, w, h, pixels.data(), &error);
    if (!written) {
        std::fprintf(stderr, "vantolex: cannot write the snapshot %s\n", error.c_str());
        exitCode = 1;
        return true;
    }
    exitCode = 0;
    return true;
}
