// What the view shows of the level: the shell's switches that the renderer and the panels read.
// The shell owns one; nothing here changes the level or its simulation.
#pragma once

#include <cstdint>

struct ViewState {
    uint8_t drawItems = 1;      // key 3: every item but the character
    uint8_t drawStatics = 1;    // key 4: the static meshes
    uint8_t showAlphaFaces = 1; // key 5: translucent faces
    uint8_t showRoomBoxes = 0;  // key 6
    uint8_t showItemLabels = 0; // key 7
    uint8_t showSectorDebug = 0;
    uint8_t showDebugText = 0; // left Ctrl + T: statistics, floor data, the animation read-out
    uint8_t hideShelves = 0;   // F6: the side lists and the "Edit Mode" banner
};
