// Paths of the user's own files and the two ways they are read and written.
#include "io/user_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string userFilePath(UserFolder folder, const char *name) {
    const bool config = folder == UserFolder::Config;
    const char *xdg = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/vantolex/" + name;
    const char *home = std::getenv("HOME");
    if (!home || *home != '/') return "";
    return std::string(home) + (config ? "/.config" : "/.cache") + "/vantolex/" + name;
}

void makeFoldersFor(const std::string &path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
}

bool readSmallFile(const std::string &path, std::string &text, size_t limit) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > limit)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return text.size() <= limit;
}

bool replaceFile(const std::string &path, const std::string &text) {
    if (path.empty()) return false;
    makeFoldersFor(path);
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    written = (std::fflush(f) == 0) && written;
    written = (fsync(fileno(f)) == 0) && written;
    written = (std::fclose(f) == 0) && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
