// The window-less preview renderer: the off-screen driver choice, one GL context and render
// target, the load, the overview camera, one drawn frame read back, and the PNG put in place.
#include "app/cli/preview_renderer.h"

#include "engine/camera_matrices.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "engine/render_target.h"
#include "level/level.h"
#include "level/load_driver.h"
#include "platform/platform.h"
#include "render/atlas.h"
#include "render/level_renderer.h"
#include "render/render_level.h"
#include "render/view_state.h"
#include "sim/overview_camera.h"
#include "sim/sim_state.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int32_t kMaxSide = 4096;
// Pictures up to this side are drawn at twice the size and averaged down: edges stay smooth.
constexpr int32_t kSupersampledUpTo = 1024;
constexpr float kFieldOfView = 90; // the view's own, so a picture looks as the window would

bool unset(const char *name) {
    const char *value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

// Averages each 2 x 2 block of RGBA pixels into one, every pixel opaque.
std::vector<uint8_t> halve(const std::vector<uint8_t> &big, int32_t side) {
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
    const size_t row = static_cast<size_t>(side) * 2 * 4;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint8_t *a = &big[y * 2 * row + x * 8], *b = a + row;
            uint8_t *o = &out[(static_cast<size_t>(y) * side + x) * 4];
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<uint8_t>((a[k] + a[k + 4] + b[k] + b[k + 4] + 2) / 4);
            o[3] = 255;
        }
    return out;
}
} // namespace

struct PreviewRenderer {
    int32_t size = 0, drawnSide = 0;
    PlatformWindow *window = nullptr;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    bool engineUp = false;
    RenderTarget *target = nullptr;
    std::unique_ptr<Level> level = std::make_unique<Level>(); // too big for the stack
    LevelRenderer renderer;
    SimState sim; // walking: the character stands, and no edit selection is drawn
    ViewState view;
};

void chooseOffscreenWithoutDisplay(bool verbose) {
    if (!unset("DISPLAY") || !unset("WAYLAND_DISPLAY") || !unset("SDL_VIDEODRIVER")) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (verbose)
        std::fprintf(stderr,
                     "vantolex: no X or Wayland display: drawing off-screen (SDL_VIDEODRIVER=offscreen)\n");
}

void PreviewRendererDeleter::operator()(PreviewRenderer *r) const {
    if (!r) return;
    if (r->engineUp) {
        releaseLevelRenderer(r->renderer);
        destroyRenderTarget(r->target);
        shutDownEngine(*r->engine);
    }
    if (r->window) destroyPlatformWindow(r->window);
    platformQuit();
    delete r;
}

PreviewRendererPtr openPreviewRenderer(int32_t size, bool verbose, std::string &error) {
    if (size < 1 || size > kMaxSide) {
        error = "the picture size must be 1 to 4096";
        return nullptr;
    }
    chooseOffscreenWithoutDisplay(verbose);
    if (!platformInit(error)) {
        // A display that cannot be reached (a stale DISPLAY, say) is no reason to give no
        // picture: nothing is shown on it anyway.
        if (!unset("SDL_VIDEODRIVER")) return nullptr;
        if (verbose) std::fprintf(stderr, "vantolex: %s: drawing off-screen instead\n", error.c_str());
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!platformInit(error)) return nullptr;
    }
    PreviewRendererPtr r(new PreviewRenderer);
    r->size = size;
    r->drawnSide = size <= kSupersampledUpTo ? size * 2 : size;
    // The window is never shown: the picture is drawn into a render target of its own. A small
    // window is all the context needs.
    r->window = createPlatformWindow(64, 64, "Vantolex preview");
    if (!r->window) {
        error = "cannot create a GL context";
        return nullptr;
    }
    r->engineUp = true;
    if (!initialiseEngine(*r->engine, r->window, 64, 64)) {
        error = "the GL context lacks what the renderer needs (OpenGL 2.0 with framebuffer objects)";
        return nullptr;
    }
    r->target = new RenderTarget;
    const uint32_t side = static_cast<uint32_t>(r->drawnSide);
    createRenderTarget(*r->target, 0, true, side, side, false);
    if (verbose)
        std::fprintf(stderr, "vantolex: GL %s on %s\n",
                     reinterpret_cast<const char *>(glGetString(GL_VERSION)),
                     reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    return r;
}

const Level &previewLevel(const PreviewRenderer &renderer) { return *renderer.level; }

namespace {
// One frame of the level into the render target, as the main loop draws its scene.
void drawFrame(PreviewRenderer &r, Level &level) {
    Engine &engine = *r.engine;
    bindRenderTarget(*r.target);
    glDepthRange(0, 1);
    glDepthMask(GL_TRUE);
    clearRenderTarget(*r.target, 0, 0, 0, 1, 1.0f);
    setTextureUnits(engine, true, false, false, false);
    loadCameraMatrices(engine.camera);
    glPushMatrix();
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    RenderLevel(level, r.renderer, r.sim, r.view, engine, true);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    setClientArrays(CA_NONE);
}
} // namespace

PreviewPicture renderLevelPreview(PreviewRenderer &r, const std::string &path) {
    PreviewPicture picture;
    Level &level = *r.level;
    forgetLevelTables(r.renderer); // the load empties the tables the buffers were built from
    const LoadOutcome outcome = runFormatCheck(level, ByteString(path.c_str()));
    if (!outcome.loaded) {
        picture.reason = outcome.message ? outcome.message : kUnknownFileType;
        return picture;
    }
    // Every page into the atlas now: nothing is drawn while they stream in.
    for (int slice = 0; slice < 100000 && !uploadTexturePages(r.renderer, level); ++slice) {
    }

    Engine &engine = *r.engine;
    // A level without room geometry is seen from the start camera, never from where the last
    // level's overview left it.
    Camera &camera = engine.camera;
    camera = Camera{};
    camera.yaw = camera.targetYaw, camera.pitch = camera.targetPitch;
    Vec4 low, high;
    if (levelStartBox(level, low, high)) {
        const OverviewCamera overview = overviewCamera(low, high, kFieldOfView, 1.0f);
        camera.position = camera.targetPosition = camera.previousTargetPosition = overview.position;
        camera.yaw = camera.targetYaw = overview.yaw;
        camera.pitch = camera.targetPitch = overview.pitch;
    }
    camera.fieldOfView = kFieldOfView;
    r.sim = SimState{};

    const int32_t side = r.drawnSide;
    setViewport(engine, static_cast<uint32_t>(side), static_cast<uint32_t>(side));
    // A room's buffer is built at its first visit and drawn from the next: the first frame
    // builds, the second is the picture.
    for (int frame = 0; frame < 2; ++frame)
        drawFrame(r, level);

    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (side != r.size) {
        picture.rgba = halve(pixels, r.size);
    } else {
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        picture.rgba = std::move(pixels);
    }
    picture.loaded = true;
    return picture;
}
