// The title bar composed on the CPU as the blended labels and the lines drew it, and its copy to
// the window.
#include "app/title_strip.h"

#include "engine/gl.h"
#include "engine/glyph_raster.h"

#include <algorithm>

namespace {
constexpr uint8_t kGrey = 0x5B, kSilver = 0xC0;

// x * y / 255 rounded, as the rasteriser multiplies 8-bit colours: a blend composed here gives
// the pixels the blended draw gave.
unsigned multiply(unsigned x, unsigned y) {
    const unsigned p = x * y + 128;
    return (p + (p >> 8)) >> 8;
}

void setGrey(std::vector<uint8_t> &pixels, int width, int x, int y, uint8_t value) {
    uint8_t *p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = value;
}

// A one-pixel outline of the rectangle, as a line loop through the pixels' centres draws it.
void outline(std::vector<uint8_t> &pixels, int width, int height, int x0, int y0, int x1, int y1) {
    auto put = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) setGrey(pixels, width, x, y, kSilver);
    };
    for (int x = x0; x < x1; ++x)
        put(x, y0), put(x, y1 - 1);
    for (int y = y0; y < y1; ++y)
        put(x0, y), put(x1 - 1, y);
}
} // namespace

std::vector<uint8_t> composeTitleStrip(int width, int height, const StripCaption *captions, int count,
                                       const StripBox &box) {
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setGrey(pixels, width, x, y, kGrey);
    for (int i = 0; i < count; ++i) {
        const StripCaption &c = captions[i];
        if (!c.coverage) continue;
        const int w = std::min(c.coverage->width, c.room);
        for (int row = 0; row < c.coverage->height; ++row)
            for (int col = 0; col < w; ++col) {
                const int x = c.x + col, y = c.y + row;
                if (x < 0 || x >= width || y < 0 || y >= height) continue;
                const unsigned a = c.coverage->coverage[static_cast<size_t>(row) * c.coverage->width + col];
                const unsigned v = multiply(kSilver, a) + multiply(kGrey, 255 - a);
                setGrey(pixels, width, x, y, static_cast<uint8_t>(std::min(255u, v)));
            }
    }
    // One square, or two overlapping ones while the window is maximised (a click gives the old
    // size back); the top of a window is a pixel thicker.
    const int bx = box.left, by = box.top, bw = box.width, bh = box.height;
    if (box.maximised) {
        outline(pixels, width, height, bx + 3, by, bx + bw, by + bh - 3);
        outline(pixels, width, height, bx, by + 3, bx + bw - 3, by + bh);
    } else {
        outline(pixels, width, height, bx, by, bx + bw, by + bh);
        outline(pixels, width, height, bx, by + 1, bx + bw, by + 2);
    }
    return pixels;
}

void uploadTitleStrip(TitleStrip &strip, int width, int height, const std::vector<uint8_t> &pixels) {
    if (!strip.texture) glGenTextures(1, &strip.texture);
    strip.width = width;
    strip.height = height;
    glBindTexture(GL_TEXTURE_2D, strip.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    setTextureSampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // In the window's own byte order, so that the software rasteriser copies the rows as they
    // are instead of drawing them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!strip.copyEntry) strip.copyEntry = optionalGlEntryPoint("glBlitFramebufferEXT");
    if (!strip.framebuffer && strip.copyEntry && ext::glGenFramebuffersEXT) {
        ext::glGenFramebuffersEXT(1, &strip.framebuffer);
        ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, strip.framebuffer);
        ext::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       strip.texture, 0);
        const bool complete =
            ext::glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
        ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        if (!complete) {
            ext::glDeleteFramebuffersEXT(1, &strip.framebuffer);
            strip.framebuffer = 0;
        }
    }
}

bool copyTitleStrip(const TitleStrip &strip, int windowHeight) {
    if (!strip.framebuffer) return false;
    ext::glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, strip.framebuffer);
    ext::glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
    // The strip's rows are top first and GL counts rows from the bottom: the copy turns them
    // over (which is also the window's own row order in the software rasteriser).
    reinterpret_cast<PFNGLBLITFRAMEBUFFEREXTPROC>(strip.copyEntry)(
        0, 0, strip.width, strip.height, 0, windowHeight, strip.width, windowHeight - strip.height,
        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return true;
}

void drawTitleStrip(const TitleStrip &strip) {
    if (!strip.texture) return;
    const float w = static_cast<float>(strip.width), h = static_cast<float>(strip.height);
    glBindTexture(GL_TEXTURE_2D, strip.texture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(0, 0);
    glTexCoord2f(1, 0), glVertex2f(w, 0);
    glTexCoord2f(1, 1), glVertex2f(w, h);
    glTexCoord2f(0, 1), glVertex2f(0, h);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void releaseTitleStrip(TitleStrip &strip) {
    if (strip.framebuffer) ext::glDeleteFramebuffersEXT(1, &strip.framebuffer);
    if (strip.texture) glDeleteTextures(1, &strip.texture);
    strip = TitleStrip{};
}
