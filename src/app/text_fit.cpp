// Fitting flat text into the view.
#include "app/text_fit.h"

#include <algorithm>
#include <cmath>

float sizeForRowHeight(float size, float aspect, float rowHeight) {
    if (rowHeight <= 0) return size;
    return std::max(size, 2 * aspect / rowHeight);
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

float fittedHeight(const MessageFit &fit, float aspect) {
    if (fit.text.empty() || fit.size <= 0) return 0;
    const float rows = fit.text.find('\n') == std::string::npos ? 1.0f : 2.0f;
    return rows * 2 * aspect / fit.size;
}

FootLayout layoutFoot(const std::string &loading, const std::string &status, float aspect, float width,
                      const std::function<float(const std::string &, float)> &measure) {
    FootLayout foot;
    // A line no taller than a twelfth of the view: in a wide, low window the size that fits
    // the width would make letters taller than the picture can spare.
    const float size = std::max(kStatusSize, 2 * aspect / (1.0f / 12));
    float bottom = 1 - kFootMargin * 0.5f;
    if (!loading.empty()) {
        foot.loading = fitMessage(loading, size, width, measure);
        foot.loadingY = bottom - fittedHeight(foot.loading, aspect);
        bottom = foot.loadingY;
    }
    if (!status.empty()) {
        foot.status = fitMessage(status, size, width, measure);
        foot.statusY = bottom - fittedHeight(foot.status, aspect);
        bottom = foot.statusY;
    }
    foot.top = bottom;
    return foot;
}
