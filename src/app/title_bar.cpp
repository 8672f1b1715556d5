// Title-bar captions: their sizes, measured by the glyph rasteriser (the title strip draws them).
#include "app/title_bar.h"

#include "engine/font_files.h"
#include "engine/glyph_raster.h"

#include <string>

namespace {
constexpr int kFontPixels = 16; // the title bar's font height (-16)

GlyphFace &face(TitleBar &bar) {
    // "MS Sans Serif" is rarely installed here; fontconfig hands back the nearest sans face.
    if (!bar.face)
        bar.face = std::make_unique<GlyphFace>(fontFileFor("MS Sans Serif", FaceStyle::Any), kFontPixels);
    return *bar.face;
}

TitleLabel makeLabel(TitleBar &bar, const char *text) {
    const CoverageImage run = face(bar).render(text);
    return TitleLabel{run.width, run.height};
}
} // namespace

void reopenTitleBarFont(TitleBar &bar) { bar.face.reset(); }

void measureCaption(TitleBar &bar, const char *text, int &width, int &height) {
    const CoverageImage run = face(bar).render(text);
    width = run.width ? run.width : 8 * static_cast<int>(std::char_traits<char>::length(text));
    height = run.height;
}

void buildTitleBar(TitleBar &bar) {
    if (bar.ready) return;
    bar.title = makeLabel(bar, bar.caption.c_str());
    bar.close = makeLabel(bar, "X");
    if (bar.close.width == 0) bar.close.width = 8, bar.close.height = kFontPixels;
    bar.ready = true;
}

void forgetTitleBarLabels(TitleBar &bar) {
    bar.title = bar.close = TitleLabel{};
    bar.ready = false;
}

void setTitleBarLevel(TitleBar &bar, const std::string &levelName) {
    std::string caption = " Vantolex v" VANTOLEX_VERSION;
    if (!levelName.empty()) caption += " - " + levelName;
    if (caption == bar.caption) return;
    forgetTitleBarLabels(bar); // buildTitleBar measures the labels again when the bar is drawn
    bar.caption = caption;
}
