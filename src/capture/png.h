// PNG pictures: the view for --snapshot OUT.png and the texture atlas of a glTF export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Fills row `y` (counted from the top) with 4 x width bytes of RGBA. Called from several
// threads at once, so it may only read what it shares.
using PngRowSource = std::function<void(int32_t y, uint8_t *rgba)>;

// An RGBA PNG of width x height texels. Its rows are composed and deflated in `bands` bands at
// once (0: one for each core, up to eight); empty when it cannot be compressed.
std::vector<unsigned char> encodePng32(int32_t width, int32_t height, const PngRowSource &row, int bands = 0);

// Writes width x height pixels given as glReadPixels leaves them in GL_RGBA (bottom row first)
// as an upright RGBA PNG, whole or not at all (replaceFileWith); false with a reason in `error`
// when it cannot be written.
bool writePng32(const std::string &path, int32_t width, int32_t height, const uint8_t *rgba,
                std::string *error = nullptr);
// True when `path` ends in ".png" (any case).
bool isPngPath(const std::string &path);
