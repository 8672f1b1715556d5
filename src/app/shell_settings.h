// The shell's global settings block: status message, eased overlay positions and toggles.
// The load worker never writes here: the main loop copies what a load reports (LoadProgress).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/key_table.h"
#include "base/dynarray.h"
#include "render/view_state.h"

struct ShellSettings {
    float helpFade = 0.0f;       // current vertical offset of the help panel
    float helpFadeTarget = 1.0f; // 0 or 1
    // Written by the load worker as whole values, read by the main loop every frame.
    std::atomic<uint8_t> textureUnitEnables[4] = {1, 1, 0, 0}; // GL_TEXTURE_2D wanted on units 0..3
    std::string messageText;                                   // the status line
    uint32_t messageSerial = 0;             // counts the messages shown: the same text again is a new message
    std::atomic<int32_t> messageTimer{120}; // frames the message stays in
    std::atomic<float> loadingTextTargetX{0.0125f};
    std::atomic<float> letterboxTarget{1.0f}; // 0.8 or 1.0
    // How far the status and loading lines have come in, easing from -1 (out) to 0.0125 (in):
    // the lines are drawn whole at the margin and this is their opacity, not their place.
    float messageX = -1.0f;
    float messageTargetX = 0.0125f;
    float loadingTextX = -1.0f;
    int32_t frameRateCap = 60;    // the V key's setting; the pace stays at 60 whatever it says
    ViewState view;               // what the view shows of the level
    FrameKeys keys;               // this frame's keyboard
    float mouseX = 0, mouseY = 0; // the pointer, in fractions of the 3D area
    int32_t leftButtonHeld = 0, rightButtonHeld = 0;
    int32_t wheelShow = 0, moveShow = 0, keyShow = 0; // frame counters of the input icons
    uint8_t ssaoEnabled = 0;
    uint8_t bloomEnabled = 0;
    float letterbox = 1.0f;
    ByteString levelPath;       // the level to load next; empty when nothing is pending
    std::string levelTitle;     // its file name
    std::string loadingName;    // the level the last load started with ("Loading NAME"); empty before
    std::string jobPath;        // the path the last load opened (the load worker reads it)
    uint32_t progressShown = 0; // the serial of the load's last progress report on the status line
};

extern ShellSettings shell;

// Shows a status message (a copy of `text`) for 120 frames.
void showMessage(const char *text, int32_t frames = 120);
