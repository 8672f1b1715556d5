// Numbered output files.
#include "capture/file_series.h"

#include <sys/stat.h>

#include <cstdio>

std::string nextSeriesName(const std::string &folder, const char *stem, const char *extension) {
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (int n = 0; n < 1000000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "_%04d%s", n, extension);
        std::string path = prefix + stem + name;
        struct stat info;
        // Anything at the name (a file, a folder, a dangling link) keeps the number taken.
        if (lstat(path.c_str(), &info) != 0) return path;
    }
    return std::string();
}
