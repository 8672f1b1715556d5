// The title bar's captions and their sizes; the title strip draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/glyph_raster.h"

struct TitleLabel {
    int width = 0, height = 0; // pixels
};

struct TitleBar {
    TitleLabel title; // " Vantolex v0.23", then " Vantolex v0.23 - NAME" once a level is open
    TitleLabel close; // "X"
    bool ready = false;
    std::string caption = " Vantolex v" VANTOLEX_VERSION;
    // The face both labels and the measure use, opened at the first use and kept for the run
    // (opened again when the font file that stands for it changes).
    std::unique_ptr<GlyphFace> face;
};

// Measures both captions (font height 16 pixels); safe to call without FreeType fonts: the
// labels then stay empty and only the bar colour is drawn.
void buildTitleBar(TitleBar &bar);
// Measures a caption without GL (the close label's position needs its width).
void measureCaption(TitleBar &bar, const char *text, int &width, int &height);
// The labels are measured again at the next build.
void forgetTitleBarLabels(TitleBar &bar);
// Opens the labels' face again at the next use (the font file that stands for it changed).
void reopenTitleBarFont(TitleBar &bar);
// Names the open level in the caption; the label is drawn again at the next frame.
void setTitleBarLevel(TitleBar &bar, const std::string &levelName);
