// Pictures of levels without a window, for --thumbnail and --gallery: one hidden GL context
// made once, levels loaded on this thread, each drawn from the overview into a render target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Level;

// Where there is neither an X nor a Wayland display, SDL's off-screen driver (an EGL context on
// Mesa) stands in, unless SDL_VIDEODRIVER already names a driver. Says so on stderr when
// `verbose`. Call before the video subsystem starts.
void chooseOffscreenWithoutDisplay(bool verbose);

struct PreviewRenderer;
struct PreviewRendererDeleter {
    void operator()(PreviewRenderer *renderer) const;
};
using PreviewRendererPtr = std::unique_ptr<PreviewRenderer, PreviewRendererDeleter>;

// Pictures of `size` x `size` pixels (1 to 4096). Null with the reason in `error` when no GL
// context can be had.
PreviewRendererPtr openPreviewRenderer(int32_t size, bool verbose, std::string &error);

struct PreviewPicture {
    bool loaded = false;
    std::string reason;        // why the level gave no picture
    std::vector<uint8_t> rgba; // size x size, bottom row first (as writePng32 takes it), opaque
};

// Loads `path` (a plain file or "ARCHIVE|MEMBER") into the renderer's level and draws it from
// the overview camera. The level stays loaded until the next call (for its counts).
PreviewPicture renderLevelPreview(PreviewRenderer &renderer, const std::string &path);
const Level &previewLevel(const PreviewRenderer &renderer);
