// Writing the export: the GLB through a temporary file, the numbered files of the window's
// two keys and the edit selection they export.
#include "app/gltf_export.h"

#include "capture/file_series.h"
#include "io/file_replace.h"
#include "level/level.h"
#include "level/level_guard.h"
#include "sim/edit_mode.h"
#include "sim/sim_state.h"

#include <tiny_gltf.h>

#include <cstdio>
#include <sstream>
#include <sys/stat.h>

// Turns a built model into a numbered GLB file and a status text. Both exports fill a local model
// under a LevelReadGuard whose block ends before writeSeries runs, so serialising and disk work
// don't hold the level's tables. writeSeries picks a free name and passes it to writeGlb, whose
// failure reason ends up in the returned text.
bool writeGlb(const tinygltf::Model &model, const std::string &path, std::string &error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + " is a folder";
        return false;
    }
    // The whole GLB is built in memory first, so a model tinygltf refuses leaves a file already at
    // the path untouched.
    std::ostringstream bytes;
    if (!serialiseGlb(model, bytes)) {
        error = "the model could not be serialised";
        return false;
    }
    const std::string data = bytes.str();
    std::string reason;
    if (!replaceFileWith(path, data.data(), data.size(), reason)) {
        error = "cannot write " + reason;
        return false;
    }
    return true;
}

namespace {
std::string writeSeries(const tinygltf::Model &model, const GltfExportStats &stats,
                        const std::string &levelTitle) {
    // A member of an archive is named by the member.
    const std::string name = levelTitle.substr(levelTitle.rfind('|') + 1);
    // Without a '|', npos + 1 wraps to 0 above and keeps the whole title; without a dot, npos as
    // the length keeps the whole name. "a.zip|b.c.tr4" gives "b.c".
    std::string stem = name.substr(0, name.rfind('.'));
    if (stem.empty()) stem = "level";
    const std::string path = nextSeriesName("", stem.c_str(), ".glb");
    if (path.empty()) return "Export failed: no free file name";
    std::string error;
    if (!writeGlb(model, path, error)) return "Export failed: " + error;
    std::string text = "Exported " + path;
    if (stats.skipped > 0) text += " (" + std::to_string(stats.skipped) + " broken parts skipped)";
    return text;
}
} // namespace

std::string exportShownLevel(Level &level, const ViewState &view, const std::string &levelTitle) {
    tinygltf::Model model;
    GltfExportStats stats;
    {
        LevelReadGuard tables(level);
        if (!tables) return "Export failed: no level loaded";
        buildLevelModel(level, view, model, stats);
    }
    return writeSeries(model, stats, levelTitle);
}

// Takes no guard itself, so the caller must hold the tables. The first case that applies decides:
// a pending movable with a bad list index gives -1 and does not fall through to the middle card.
int32_t selectedMovable(const Level &level, const EditState &edit, bool editing) {
    if (level.items.inRange(edit.selectedItem)) return exportedMovableOfItem(level, edit.selectedItem);
    if (edit.pendingMovable) return level.movables.inRange(edit.listIndex) ? edit.listIndex : -1;
    if (!editing) return -1;
    const int32_t middle = listEntryAt(0.5f, edit.scrollPosition2); // the fourth of seven rows
    return level.movables.inRange(middle) ? middle : -1;
}

std::string exportSelectedObject(Level &level, const EditState &edit, bool editing,
                                 const std::string &levelTitle) {
    tinygltf::Model model;
    GltfExportStats stats;
    {
        LevelReadGuard tables(level);
        if (!tables) return "Export failed: no level loaded";
        // With nothing selected the index is -1, which buildObjectModel refuses, so one message
        // covers both cases.
        if (!buildObjectModel(level, selectedMovable(level, edit, editing), model, stats))
            return "Export failed: select an item or a movable card first";
    }
    return writeSeries(model, stats, levelTitle);
}
