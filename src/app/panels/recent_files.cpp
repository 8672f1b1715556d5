// Recent levels: parsing, ordering and the atomic save.
#include "app/panels/recent_files.h"

#include "io/user_files.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace {
const char *const kHeader = "vantolex recent levels 1";

// A line that cannot be a path we wrote: control bytes (a NUL, a carriage return) or not absolute.
bool plausiblePath(const std::string &line) {
    if (line.empty() || line[0] != '/') return false;
    return std::none_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
} // namespace

std::vector<std::string> parseRecentFiles(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return out;
    while (std::getline(in, line) && static_cast<int>(out.size()) < kRecentFilesMax) {
        if (!plausiblePath(line)) continue;
        if (std::find(out.begin(), out.end(), line) != out.end()) continue;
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
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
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
