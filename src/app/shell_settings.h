// The shell's global settings block: status message, eased overlay positions and toggles.
// The load worker never writes here: the main loop copies what a load reports (LoadProgress).
#pragma once

#include <atomic>
#include <cstdint>

#include "app/key_table.h"
#include "render/view_state.h"

struct ShellSettings {
    float helpFade = 0.0f;       // current vertical offset of the help panel
    float helpFadeTarget = 1.0f; // 0 or 1
    // Written by the load worker as whole values, read by the main loop every frame.
    std::atomic<uint8_t> textureUnitEnables[4] = {1, 1, 0, 0}; // GL_TEXTURE_2D wanted on units 0..3
    std::atomic<const char *> messageText{""};                 // status line text (static storage)
    std::atomic<int32_t> messageTimer{120};                    // frames the message stays in
    std::atomic<float> loadingTextTargetX{0.0125f};
    std::atomic<float> letterboxTarget{1.0f}; // 0.8 or 1.0
    float messageX = -1.0f;
    float messageTargetX = 0.0125f;
    float loadingTextX = -1.0f;
    int32_t frameRateCap = 60;
    ViewState view; // what the view shows of the level
    FrameKeys keys; // this frame's keyboard
    int32_t leftButtonHeld = 0, rightButtonHeld = 0;
    int32_t wheelShow = 0, moveShow = 0, keyShow = 0; // frame counters of the input icons
    uint8_t ssaoEnabled = 0;
    uint8_t bloomEnabled = 0;
    uint8_t textureViewer = 0;
    float letterbox = 1.0f;
    const char *loadingName = nullptr; // null until the first load starts
};

extern ShellSettings shell;

// Shows a status message for 120 frames. `text` must outlive the message (a literal or a
// buffer of the caller that stays put).
void showMessage(const char *text, int32_t frames = 120);
