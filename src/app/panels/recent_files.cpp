// Recent levels: parsing, ordering and the atomic save.
#include "app/panels/recent_files.h"

#include "io/files.h"
#include "io/user_files.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {
const char *const kHeader = "vantolex recent levels 1";

// A line that cannot be a path we wrote: control bytes (a NUL, a carriage return) or not absolute.
bool plausiblePath(const std::string &line) {
    if (line.empty() || line[0] != '/') return false;
    return std::none_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
// The path with what the file system ignores taken out: "." components and doubled slashes.
std::string withoutDotsAndDoubleSlashes(const std::string &path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out += "/" + part;
        start = end + 1;
    }
    return out.empty() ? "/" : out;
}
} // namespace

std::string recentFileKey(const std::string &path) {
    // The file or archive as the system finds it (links and ".." followed) when it is there,
    // else as written less its "." parts; the member as the archive lookup compares names.
    const bool inArchive = fieldCount(ByteString(path.c_str()), '|') >= 2;
    std::string file(inArchive ? field(ByteString(path.c_str()), 0, '|').view() : std::string_view(path));
    char resolved[PATH_MAX];
    file = realpath(file.c_str(), resolved) ? std::string(resolved) : withoutDotsAndDoubleSlashes(file);
    if (!inArchive) return file;
    return file + "|" + std::string(archiveMemberKey(field(ByteString(path.c_str()), 1, '|')).view());
}

std::vector<std::string> parseRecentFiles(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return out;
    std::vector<std::string> keys;
    while (std::getline(in, line) && static_cast<int>(out.size()) < kRecentFilesMax) {
        if (!plausiblePath(line)) continue;
        std::string key = recentFileKey(line);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(std::move(key));
        out.push_back(line);
    }
    return out;
}

std::string formatRecentFiles(const std::vector<std::string> &paths) {
    std::string text = std::string(kHeader) + "\n";
    for (const std::string &p : paths)
        if (plausiblePath(p)) text += p + "\n";
    return text;
}

void addRecentFile(std::vector<std::string> &paths, const std::string &path) {
    if (!plausiblePath(path)) return; // a line feed in a name would split it on reading
    const std::string key = recentFileKey(path);
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const std::string &p) { return recentFileKey(p) == key; }),
                paths.end());
    paths.insert(paths.begin(), path);
    if (static_cast<int>(paths.size()) > kRecentFilesMax) paths.resize(kRecentFilesMax);
}

std::string recentFilesPath() { return userFilePath(UserFolder::Config, "recent"); }

std::vector<std::string> loadRecentFiles(const std::string &file) {
    // A list is small, so a huge file is not one of ours.
    std::string text;
    return readSmallFile(file, text, 1 << 20) ? parseRecentFiles(text) : std::vector<std::string>{};
}

bool saveRecentFiles(const std::string &file, const std::vector<std::string> &paths) {
    return replaceFile(file, formatRecentFiles(paths));
}

std::string absoluteLevelPath(const std::string &path) {
    if (path.empty() || path[0] == '/') return path;
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) return path;
    // "|archive|member" keeps its leading separators out of the joined path.
    size_t start = path.find_first_not_of('|');
    if (start == std::string::npos) return path;
    std::string rest = path.substr(start);
    if (rest[0] == '/') return rest;
    return std::string(buffer) + "/" + rest;
}
