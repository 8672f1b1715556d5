// PNG writing through stb_image_write (the implementation is in Debian's libstb).
#include "capture/png.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

bool writePng32(const std::string &path, int32_t width, int32_t height, const uint8_t *rgba,
                std::string *error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "empty picture";
        return false;
    }
    // GL rows run bottom-up; a negative stride from the last row writes them top-down.
    const int stride = width * 4;
    const uint8_t *top = rgba + static_cast<size_t>(height - 1) * static_cast<size_t>(stride);
    errno = 0;
    if (stbi_write_png(path.c_str(), width, height, 4, top, -stride) == 0) {
        if (error) *error = path + ": " + (errno ? std::strerror(errno) : "cannot write");
        return false;
    }
    return true;
}

bool isPngPath(const std::string &path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}
