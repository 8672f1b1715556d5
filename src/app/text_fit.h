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
