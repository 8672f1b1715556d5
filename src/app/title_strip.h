// The title bar as one picture: the grey bar, its silver captions and the maximise box,
// composed on the CPU and copied to the window's top rows. Every kind of draw costs the
// software rasteriser a program of its own to compile on its first use (tens of milliseconds
// when its shader cache is cold, three for the bar drawn as a clear, blended labels and lines);
// a straight copy costs none, so the first frame waits for no compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CoverageImage;

// A caption's coverage placed at (x, y) in the strip, cut to `room` pixels.
struct StripCaption {
    const CoverageImage *coverage = nullptr;
    int x = 0, y = 0, room = 0;
};

struct StripBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximised = false;
};

// Grey pixels, four bytes each (all channels but the last alike), top row first.
std::vector<uint8_t> composeTitleStrip(int width, int height, const StripCaption *captions, int count,
                                       const StripBox &box);

struct TitleStrip {
    uint32_t texture = 0;
    uint32_t framebuffer = 0;  // the texture as a copy's source; 0 without framebuffer copies
    void *copyEntry = nullptr; // glBlitFramebufferEXT, an optional entry point: fetched at an upload
    int width = 0, height = 0;
    std::string made; // what the texture shows: made again when that changes
};

// Uploads `pixels` (width x height, from composeTitleStrip) as the strip's texture.
void uploadTitleStrip(TitleStrip &strip, int width, int height, const std::vector<uint8_t> &pixels);
// Copies the strip to the top rows of the window, `windowHeight` pixels high; false when the
// driver cannot copy between framebuffers.
bool copyTitleStrip(const TitleStrip &strip, int windowHeight);
// Without the copy: one opaque quad of the strip over (0, 0)-(width, height) of the current
// projection.
void drawTitleStrip(const TitleStrip &strip);
void releaseTitleStrip(TitleStrip &strip);
