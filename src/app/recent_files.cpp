// Recent levels: parsing, ordering and the atomic save.
#include "app/recent_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

std::string recentFilesPath() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/vantolex/recent";
    const char *home = std::getenv("HOME");
    if (!home || *home != '/') return "";
    return std::string(home) + "/.config/vantolex/recent";
}

std::vector<std::string> loadRecentFiles(const std::string &file) {
    if (file.empty()) return {};
    struct stat info;
    // Never a FIFO or a device; a list is small, so a huge file is not one of ours.
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (1 << 20)) return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return parseRecentFiles(text.str());
}

bool saveRecentFiles(const std::string &file, const std::vector<std::string> &paths) {
    if (file.empty()) return false;
    // Make the folders on the way ($XDG_CONFIG_HOME/vantolex or ~/.config/vantolex).
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
        mkdir(file.substr(0, at).c_str(), 0755);
    const std::string temporary = file + ".tmp" + std::to_string(static_cast<long>(getpid()));
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    const std::string text = formatRecentFiles(paths);
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    written = (std::fflush(f) == 0) && written;
    written = (fsync(fileno(f)) == 0) && written;
    written = (std::fclose(f) == 0) && written;
    if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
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
