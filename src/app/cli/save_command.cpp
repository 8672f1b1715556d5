// --save and the window's save: choosing the file, the check that the original is unchanged
// on disk, and the write through a temporary file.
#include "app/cli/save_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/cli/info_command.h"
#include "io/files.h"
#include "io/user_files.h"
#include "level/level_guard.h"
#include "level/level_writer.h"

namespace {

// The file a level path reads: the archive of "archive|member".
std::string fileOf(const std::string &levelPath) { return levelPath.substr(0, levelPath.find('|')); }

bool sameFile(const std::string &a, const std::string &b) {
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

bool exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string workingDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

} // namespace

int runSaveCommand(const char *outPath, const char *levelPath) {
    if (!outPath || !levelPath || !*outPath) return 2;
    if (sameFile(outPath, fileOf(levelPath))) {
        std::fprintf(stderr, "vantolex: will not write over %s, the level it reads\n", outPath);
        return 2;
    }
    // Too big for the stack, and not the window's Level.
    std::unique_ptr<Level> level = loadLevelForCommand(levelPath);
    if (!level) return 1;
    std::string bytes;
    const char *reason = nullptr;
    if (!writeEditedLevel(*level, bytes, &reason)) {
        std::fprintf(stderr, "vantolex: %s: %s\n", levelPath, reason);
        return 1;
    }
    if (!replaceFile(outPath, bytes)) {
        std::fprintf(stderr, "vantolex: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

std::string editedFilePath(const std::string &levelPath) {
    const bool member = levelPath.find('|') != std::string::npos;
    const std::string named = member ? levelPath.substr(levelPath.rfind('|') + 1) : levelPath;
    const size_t slash = named.rfind('/');
    const std::string base = slash == std::string::npos ? named : named.substr(slash + 1);
    std::string folder = member || slash == std::string::npos ? workingDirectory() : named.substr(0, slash);
    if (folder.empty()) folder = "/"; // a level at the root
    if (access(folder.c_str(), W_OK) != 0) folder = workingDirectory();
    const size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
    const std::string prefix = (folder == "/" ? "" : folder) + "/" + stem + "_edited";
    for (int n = 0; n < 10000; ++n) {
        const std::string path = prefix + (n ? "_" + std::to_string(n) : "") + extension;
        if (!exists(path)) return path;
    }
    return "";
}

const char *saveShownLevel(Level &level, const std::string &levelPath) {
    // The status line keeps the pointer; saves run on the main thread only.
    static char message[4608];
    auto say = [](const std::string &text) {
        std::snprintf(message, sizeof message, "%s", text.c_str());
        return message;
    };
    LevelReadGuard tables(level);
    if (!tables || levelPath.empty()) return say(kSaveNothingLoaded);
    std::string bytes;
    const char *reason = nullptr;
    if (!writeEditedLevel(level, bytes, &reason)) return say(reason);

    // Our edits go into the file as we loaded it. A file that changed since is named once: the
    // second press writes what we loaded, and nothing of the new file.
    DynArray<uint8_t> onDisk(0, 2048, 1);
    Stream stream;
    loadFile(stream, ByteString(levelPath.c_str()), onDisk);
    const DynArray<uint8_t> &loaded = level.source.bytes;
    const bool unchanged =
        onDisk.count() == loaded.count() && std::equal(loaded.begin(), loaded.end(), onDisk.begin());
    if (!unchanged && !level.history.diskChangeWarned) {
        level.history.diskChangeWarned = true;
        return say(levelPath + " changed on disk since it was loaded - Ctrl + S again saves it as loaded");
    }
    const std::string target = editedFilePath(levelPath);
    if (target.empty() || !replaceFile(target, bytes))
        return say("Cannot write " + (target.empty() ? levelPath + "_edited" : target));
    level.history.savedRevision = level.history.revision;
    level.history.diskChangeWarned = false;
    return say("Saved " + target);
}
