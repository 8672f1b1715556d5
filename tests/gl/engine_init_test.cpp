// Engine start-up on a real context: all 129 entry points, render targets, and the refusal
// path when one entry point is missing. Each case runs in a fresh child process (gtest's
// "threadsafe" death-test style re-executes the binary) so the window and context of one case
// never leak into another or into the renderer's tests.
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_target.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
[[noreturn]] void finish(bool ok, const char *what) {
    if (!ok) std::fprintf(stderr, "FAILED: %s\n", what);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 3);
}

PlatformWindow *openWindow(int w, int h) {
    std::string error;
    if (!platformInit(error)) finish(false, error.c_str());
    PlatformWindow *window = createPlatformWindow(w, h, "engine test");
    if (!window) finish(false, "window");
    showPlatformWindow(window);
    return window;
}

void initialiseAndCountEntryPoints() {
    PlatformWindow *window = openWindow(320, 200);
    static Engine engine;
    bool ok = initialiseEngine(engine, window, 320, 200);
    if (!ok) finish(false, "initialise");
    if (fetchedGlEntryPointCount() != kGlEntryPointCount) finish(false, "count");
    if (!ext::glActiveTexture || !ext::glActiveTextureARB || !ext::wglSwapIntervalEXT || !ext::glUseProgram)
        finish(false, "pointers");
    if (engine.width != 320 || engine.height != 200 || engine.aspect != 1.6f || engine.frameLimiter != 1)
        finish(false, "engine fields");
    if (std::strcmp(glEntryPointName(0), "glCompressedTexImage2D") != 0 ||
        std::strcmp(glEntryPointName(128), "glActiveTexture") != 0)
        finish(false, "order");
    shutDownEngine(engine);
    finish(engine.contextAlive == 0, "shut down");
}

// A 4 x 2 target cleared to a colour reads back that colour; after a resize it has the new size.
void renderTargetRoundTrip() {
    PlatformWindow *window = openWindow(64, 64);
    static Engine engine;
    if (!initialiseEngine(engine, window, 64, 64)) finish(false, "initialise");
    RenderTarget *t = new RenderTarget;
    createRenderTarget(*t, 0, true, 0x10004, 2, false); // only the low 16 bits of a size count
    if (t->width != 4 || t->height != 2 || !t->colourTexture || !t->depthTexture || !t->framebuffer)
        finish(false, "create");
    bindRenderTarget(*t);
    clearRenderTarget(*t, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    unsigned char px[4 * 2 * 4] = {};
    glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, px);
    for (int i = 0; i < 8; ++i)
        if (px[i * 4] != 0 || px[i * 4 + 1] != 255) finish(false, "clear colour");
    resizeRenderTarget(*t, 40, 30);
    bindColourTexture(*t);
    GLint w = 0, h = 0, wrap = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w != 40 || h != 30) finish(false, "resize");
    setRenderTargetWrap(*t, false);
    bindColourTexture(*t);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    if (wrap != GL_CLAMP) finish(false, "wrap");
    bindWindowTarget(engine);
    destroyRenderTarget(t);
    finish(glGetError() == GL_NO_ERROR, "gl error");
}

int g_boxes = 0;
void recordBox(const char *, const char *text) {
    ++g_boxes;
    std::fprintf(stderr, "BOX<%s>\n", text);
}

// The whole first tick with one name hidden: the message box, no frame, exit code 1.
void firstTickWithMissingEntryPoint() {
    setenv("VX_HIDE_GL_ENTRY", "glUseProgram", 1);
    std::string error;
    if (!platformInit(error)) finish(false, error.c_str());
    setMessageBoxHook(recordBox);
    gMainWindow = createMainWindow(gEngine, gLevel);
    if (!gMainWindow) finish(false, "form");
    int result = runMainLoop(*gMainWindow, nullptr);
    int hiddenIndex = -1;
    for (int i = 0; i < kGlEntryPointCount; ++i)
        if (std::strcmp(glEntryPointName(i), "glUseProgram") == 0) hiddenIndex = i;
    bool ok = result == 1 && g_boxes == 1 && gMainWindow->framesEnded == 0 &&
              gMainWindow->frameLoopRunning == 0 && fetchedGlEntryPointCount() == hiddenIndex &&
              ext::glUseProgram == nullptr && ext::glActiveTexture == nullptr &&
              ext::glLinkProgram != nullptr;
    finish(ok, "refusal path");
}
} // namespace

class EngineStartUp : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EngineStartUp, FindsAllEntryPointsAndShutsDown) {
    EXPECT_EXIT(initialiseAndCountEntryPoints(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineStartUp, RenderTargetClearsResizesAndClamps) {
    EXPECT_EXIT(renderTargetRoundTrip(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineStartUp, MissingEntryPointShowsTheMessageAndDrawsNothing) {
    EXPECT_EXIT(firstTickWithMissingEntryPoint(), ::testing::ExitedWithCode(0),
                "BOX<Incompatible Video Card! \nYou will  need a Videocard that supports OpenGL 2\\.0\\+\n"
                "Has at least 128mb GPU memory\nand supports shader model 3\\+>");
}
