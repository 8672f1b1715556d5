// --export: the level as it loads (every switch of the view on), or one movable with its
// animations, written as GLB without a window.
#include "app/cli/export_command.h"

#include "app/cli/info_command.h"
#include "app/gltf_export.h"
#include "level/level.h"
#include "render/view_state.h"

#include <tiny_gltf.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {
// Returns 2 so that a caller can end with return usage(...); a command line that parses but fails
// later gives 1 instead. A null argument leaves out both the space and the word after the message.
int usage(const char *message, const char *argument) {
    std::fprintf(stderr, "vantolex: %s%s%s\nUsage: vantolex --export OUT.glb [--object ID] LEVEL\n", message,
                 argument ? " " : "", argument ? argument : "");
    return 2;
}

// strtoll reports overflow only through errno, so errno is cleared first. Text without digits
// leaves end at its start: the test of *end catches "abc", the test of *text catches "". "12x"
// stops at the x and is refused, and so is 4294967296, one past the 32-bit limit.
bool parseId(const char *text, long long &out) {
    char *end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && errno == 0 && out >= 0 && out <= 0xFFFFFFFFLL;
}
} // namespace

// The argument at index at is the option itself, so reading starts one later. All arguments are
// checked before the level is loaded.
int runExportCommand(int argc, char **argv, int at) {
    const char *out = nullptr, *levelPath = nullptr, *objectText = nullptr;
    for (int i = at + 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--object") == 0) {
            if (i + 1 >= argc) return usage("missing ID after", a);
            if (objectText) return usage("--object given twice", nullptr);
            // Steps over the ID, which would otherwise be taken as the output or level path.
            objectText = argv[++i];
        } else if (!out) {
            out = a;
        } else if (!levelPath) {
            levelPath = a;
        } else {
            return usage("unexpected argument", a);
        }
    }
    if (!out || *out == '\0') return usage("missing OUT.glb after", "--export");
    if (!levelPath || *levelPath == '\0') return usage("missing LEVEL after", out);
    long long objectId = -1;
    if (objectText && !parseId(objectText, objectId)) return usage("not an object id:", objectText);

    std::unique_ptr<Level> level = loadLevelForCommand(levelPath);
    if (!level) return 1;

    tinygltf::Model model;
    GltfExportStats stats;
    if (objectText) {
        // A negative index means that no movable has this ID.
        const int32_t movable = movableByObjectId(*level, objectId);
        if (movable < 0) {
            std::fprintf(stderr, "vantolex: %s has no object %lld\n", levelPath, objectId);
            return 1;
        }
        buildObjectModel(*level, movable, model, stats);
    } else {
        buildLevelModel(*level, ViewState{}, model, stats);
    }
    std::string error;
    if (!writeGlb(model, out, error)) {
        std::fprintf(stderr, "vantolex: %s\n", error.c_str());
        return 1;
    }
    // Skipped parts are only a warning: the file is already written and the result stays 0.
    if (stats.skipped > 0) std::fprintf(stderr, "vantolex: %d broken parts skipped\n", stats.skipped);
    std::printf("%s: %d nodes, %d meshes, %d animations\n", out, stats.nodes, stats.meshes, stats.animations);
    return 0;
}
