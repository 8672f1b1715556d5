// The one writer of whole files: a temporary beside the name, on the disk, renamed over it.
#include "io/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// A new file beside `path`, under a name of this process's own, made with the permissions
// open() gives (the umask applies): -1 with errno set when it cannot be made.
int openBeside(const std::string &path, std::string &temporary) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
} // namespace

bool replaceFileWith(const std::string &path, const void *data, size_t size, std::string &error) {
    std::string temporary;
    const int fd = openBeside(path, temporary);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    int failure = 0;
    const char *bytes = static_cast<const char *>(data);
    for (size_t written = 0; failure == 0 && written < size;) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failure = n < 0 ? errno : ENOSPC;
        else
            written += static_cast<size_t>(n);
    }
    // On the disk before the name: a crash must not leave an empty file under the final name.
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        error = path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}
