// PNG pictures of the view, for --snapshot OUT.png.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels given as glReadPixels leaves them in GL_RGBA (bottom row first)
// as an upright RGBA PNG; false with a reason in `error` when it cannot be written.
bool writePng32(const std::string &path, int32_t width, int32_t height, const uint8_t *rgba,
                std::string *error = nullptr);
// True when `path` ends in ".png" (any case).
bool isPngPath(const std::string &path);
