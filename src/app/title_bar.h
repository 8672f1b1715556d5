// The title bar's labels, rendered with FreeType into small textures.
#pragma once

#include <cstdint>

struct TitleLabel {
    uint32_t texture = 0;
    int width = 0, height = 0; // pixels
};

struct TitleBar {
    TitleLabel title; // " Vantolex v0.23"
    TitleLabel close; // "X"
    bool ready = false;
};

// Rasterises both captions (font height 16 pixels, silver); safe to call without FreeType
// fonts: the labels then stay empty and only the bar colour is drawn.
void buildTitleBar(TitleBar &bar);
// Measures a caption without GL (the close label's position needs its width).
void measureCaption(const char *text, int &width, int &height);
void releaseTitleBarTextures(TitleBar &bar);
