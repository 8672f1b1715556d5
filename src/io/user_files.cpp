// Paths of the user's own files and the two ways they are read and written.
#include "io/user_files.h"

#include "io/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string userFilePath(UserFolder folder, const char *name) {
    const bool config = folder == UserFolder::Config;
    const char *xdg = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_CACHE_HOME");
    // A relative value counts as unset, so XDG_CACHE_HOME=cache falls through to HOME.
    if (xdg && *xdg == '/') return std::string(xdg) + "/vantolex/" + name;
    const char *home = std::getenv("HOME");
    if (!home || *home != '/') return "";
    return std::string(home) + (config ? "/.config" : "/.cache") + "/vantolex/" + name;
}

void makeFoldersFor(const std::string &path) {
    // The search starts at 1 to pass over the root slash, and the part after the last slash is
    // never made: "/a/b/c.txt" makes "/a", then "/a/b". Results of mkdir are ignored, since an
    // existing folder fails too; replaceFile notices a missing one when its fopen fails.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
}

namespace {
// The constant false lets readSmallFile report and return in one statement.
bool refuse(const std::string &path, const char *why) {
    std::fprintf(stderr, "vantolex: ignoring %s: %s\n", path.c_str(), why);
    return false;
}
} // namespace

bool readSmallFile(const std::string &path, std::string &text, size_t limit) {
    if (path.empty()) return false;
    // Opened without waiting (a FIFO would block a plain open until a writer came) and checked
    // on the descriptor, so the file cannot be swapped between the check and the read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? false : refuse(path, std::strerror(errno));
    struct stat info;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool small = regular && static_cast<unsigned long long>(info.st_size) <= limit;
    std::string bytes;
    if (small) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            // A signal may interrupt the read before any byte arrives: try again. A 0 means the
            // file shrank after fstat, and the resize below then drops the unread tail.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    close(fd);
    if (!regular) return refuse(path, "not a regular file");
    if (!small) return refuse(path, "too large");
    if (bytes.find('\0') != std::string::npos) return refuse(path, "not a text file");
    // The caller's string is touched only here, so it keeps its old content after every refusal.
    text = std::move(bytes);
    return true;
}

bool replaceFile(const std::string &path, const std::string &text) {
    if (path.empty()) return false;
    makeFoldersFor(path);
    std::string error;
    return replaceFileWith(path, text.data(), text.size(), error);
}
