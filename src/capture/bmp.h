// The 32-bit bottom-up BMP writer of screenshots and snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A complete BMP file (14-byte file header, 40-byte info header, no palette) of width x height
// pixels, 32 bits each in blue, green, red, fourth-byte order, rows bottom-up. `rgba` holds the
// pixels as glReadPixels gives them in GL_RGBA: bottom row first, R G B A bytes.
std::vector<uint8_t> encodeBmp32(int32_t width, int32_t height, const uint8_t *rgba);
// Writes the file; false with a reason in `error` when it cannot be written.
bool writeBmp32(const std::string &path, int32_t width, int32_t height, const uint8_t *rgba,
                std::string *error = nullptr);
