// Sizes for flat text that must fit: a status line no wider than the view, labels no taller
// than the rows they sit in. Text "size" works backwards: a larger size draws smaller letters
// (an "A" is 2 / size of the view wide), so fitting only ever raises it.
#pragma once

#include <functional>
#include <string>

#include "engine/font.h" // flatTextWidth, fittedTextSize

// `size`, or the size whose line height (2 aspect / size of the view) is `rowHeight`, whichever
// draws smaller.
float sizeForRowHeight(float size, float aspect, float rowHeight);

struct MessageFit {
    std::string text; // the message, or its two halves joined by a line feed
    float size = 0;
};
// A status message at `size` that fits `available`: shrunk when a little too wide; when that
// would shrink it below two thirds of its size, broken at the blank nearest its middle into two
// lines, each fitted. `measure` gives a text's width at a size.
MessageFit fitMessage(const std::string &text, float size, float available,
                      const std::function<float(const std::string &, float)> &measure);

// The lines at the foot of the view, laid out from the bottom up for the view's shape: the
// "Loading NAME" line at the bottom, the status line above it, each starting at the left margin,
// no wider than `width` and whole (smaller, or on two lines). Positions are text space (0..1 from
// the top); `top` is where the foot begins, the lowest row the overlay above may use.
struct FootLayout {
    MessageFit loading, status; // empty text: no line
    float loadingY = 1, statusY = 1, top = 1;
};
constexpr float kFootMargin = 0.0125f; // from the view's left edge and below the last line
constexpr float kStatusSize = 65;      // the size a line has unless it must shrink
FootLayout layoutFoot(const std::string &loading, const std::string &status, float aspect, float width,
                      const std::function<float(const std::string &, float)> &measure);
// The height of a fitted line (one or two rows) at a view aspect.
float fittedHeight(const MessageFit &fit, float aspect);
