// Fitting flat text into the view.
#include "app/text_fit.h"

#include "engine/font.h"

#include <algorithm>
#include <cmath>

float fittedTextSize(float size, float width, float available) {
    if (width <= available || available <= 0) return size;
    return size * width / available;
}

float sizeForRowHeight(float size, float aspect, float rowHeight) {
    if (rowHeight <= 0) return size;
    return std::max(size, 2 * aspect / rowHeight);
}

float flatTextWidth(const FontAtlas &font, const char *text, float size) {
    const GlyphRect &a = font.glyphs['A'];
    const float unit = (a.right - a.left) * size;
    if (!text || unit == 0 || size <= 0) return 0;
    float widest = 0, line = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        if (*p == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        const GlyphRect &g = font.glyphs[*p];
        line += 2 * (g.right - g.left) / unit;
    }
    return std::max(widest, line);
}

MessageFit fitMessage(const std::string &text, float size, float available,
                      const std::function<float(const std::string &, float)> &measure) {
    MessageFit fit{text, fittedTextSize(size, measure(text, size), available)};
    if (fit.size <= size * 1.5f || text.find('\n') != std::string::npos) return fit;
    // Too long for one line at a legible size: two lines, split at the blank nearest the middle.
    size_t middle = text.size() / 2, best = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' &&
            (best == std::string::npos ||
             (i > middle ? i - middle : middle - i) < (best > middle ? best - middle : middle - best)))
            best = i;
    if (best == std::string::npos) return fit; // one long word: shrink it
    std::string first = text.substr(0, best), second = text.substr(best + 1);
    float wide = std::max(measure(first, size), measure(second, size));
    return {first + "\n" + second, fittedTextSize(size, wide, available)};
}
