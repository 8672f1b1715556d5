// The eight HUD pictures of Vantolex.zip, drawn in code: the loading emblem (a floppy disk and a
// spiral) and the help panel (a mouse and a keyboard) with its five highlight images.
#pragma once

#include <cstdint>
#include <vector>

#include "hudgen/canvas.h"
#include "hudgen/dxt.h"

namespace hudgen {

struct HudPicture {
    const char *member; // name in the archive
    Dxt format;
    bool deflated; // stored otherwise
    Picture (*draw)();
};

// In archive order: FloppyDisk1, spiral2, MouseKeyboard1 to MouseKeyboard6.
const std::vector<HudPicture> &hudPictures();

// The whole archive, as the build writes it.
std::vector<uint8_t> hudArchive();

// Colours a look at a picture can be checked against.
constexpr Rgba kFloppyBody{40, 70, 150, 255}; // the disk's plastic, also at its centre
constexpr Rgba kPanelBack{28, 32, 42, 210};   // the help panel behind the mouse and keys
constexpr Rgba kLeftButtonLit{255, 140, 30, 255};

// Where the mouse's left button lies in the panel pictures (pixels, for the tests).
struct Box {
    float x0, y0, x1, y1;
};
Box leftButtonBox();

} // namespace hudgen
