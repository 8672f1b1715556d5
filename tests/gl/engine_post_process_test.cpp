// The shader programs and the post-processing passes on the real GL: the programs compile on a
// strict GLSL compiler, ambient occlusion with no strength gives the scene back, bloom glows
// around bright things and leaves black black, the ping-pong lands on the right target, a
// broken program is reported and kept out of the picture, and every render resolution works.
#include "engine/post_process.h"
#include "render_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using rendertest::sharedEngine;

namespace {
constexpr int kWidth = 320, kHeight = 240;

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    int grey(int x, int y) const { return (at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / 3; }
};

Pixels readTarget(const RenderTarget &target) {
    Pixels p;
    p.width = static_cast<int>(target.width), p.height = static_cast<int>(target.height);
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return p;
}

// Largest difference of any colour channel between two pictures of the same size.
int largestDifference(const Pixels &a, const Pixels &b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

struct Targets {
    RenderTarget *main[2] = {new RenderTarget, new RenderTarget};
    Targets(int width = kWidth, int height = kHeight) {
        sharedEngine();
        for (RenderTarget *t : main) {
            createRenderTarget(*t, 0, true, 800, 600, false);
            setRenderTargetWrap(*t, false);
            resizeRenderTarget(*t, width, height);
        }
    }
    ~Targets() {
        for (RenderTarget *t : main)
            destroyRenderTarget(t);
    }
};

void quad(float x0, float y0, float x1, float y1, float z) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z), glVertex3f(x1, y0, z), glVertex3f(x1, y1, z), glVertex3f(x0, y1, z);
    glEnd();
}

// A grey wall far away with a red box standing in front of it: depth edges all round the box.
// `bright` draws a white square on black instead, with no depth.
void drawScene(const RenderTarget &target, bool bright = false) {
    bindRenderTarget(target);
    glDepthMask(GL_TRUE);
    clearRenderTarget(target, bright ? 0.0f : 0.5f, bright ? 0.0f : 0.5f, bright ? 0.0f : 0.5f, 0, 1.0f);
    setTextureUnits(sharedEngine(), false, false, false, false);
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
    if (bright) {
        glColor4f(1, 1, 1, 1);
        quad(-0.1f, -0.1f, 0.1f, 0.1f, 0);
    } else {
        glColor4f(0.8f, 0.2f, 0.2f, 1);
        quad(-0.4f, -0.4f, 0.4f, 0.4f, -0.5f);
    }
    // The state the main loop leaves for the passes.
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    setTextureUnits(sharedEngine(), true, false, false, false);
    glColor4f(1, 1, 1, 1);
}

struct Programs {
    ShaderProgram ambientOcclusion;
    BloomChain *bloom = nullptr;
    bool ambientOcclusionLinked = false, bloomLinked = false;
    Programs() {
        sharedEngine();
        constructAmbientOcclusionShader(ambientOcclusion);
        ambientOcclusionLinked = compileAmbientOcclusionShader(ambientOcclusion);
        bloom = createBloomChain(128, 128);
        bloomLinked = setUpBloomChain(*bloom);
    }
    ~Programs() {
        destroyShaderProgram(ambientOcclusion);
        releaseBloomChain(*bloom);
        destroyBloomChain(bloom);
    }
};

TEST(PostProcessing, EveryProgramCompilesAndLinksOnAStrictCompiler) {
    sharedEngine();
    struct Case {
        const char *name, *fragment;
    } cases[] = {{"ambient occlusion", kAmbientOcclusionFragmentSource},
                 {"five-tap blur", kBlurFragmentSource},
                 {"bloom combine", kBloomCombineFragmentSource},
                 {"background", kBackgroundFragmentSource}};
    for (const Case &c : cases) {
        ShaderProgram program;
        constructShaderProgram(program, kPassThroughVertexSource, c.fragment);
        EXPECT_TRUE(compileOwnSources(program)) << c.name << ": " << program.log;
        EXPECT_NE(program.program, 0u) << c.name;
        destroyShaderProgram(program);
        EXPECT_EQ(program.program | program.vertexShader | program.fragmentShader, 0u) << c.name;
    }
    Programs programs;
    EXPECT_TRUE(programs.ambientOcclusionLinked) << programs.ambientOcclusion.log;
    EXPECT_TRUE(programs.bloomLinked) << programs.bloom->blur.log << programs.bloom->combine.log;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(PostProcessing, AmbientOcclusionDarkensDepthEdgesOnlyWithStrength) {
    Targets targets;
    Programs programs;
    drawScene(*targets.main[0]);
    const Pixels scene = readTarget(*targets.main[0]);
    ASSERT_NEAR(scene.grey(5, 5), 128, 1); // the wall
    struct Case {
        const char *name;
        float aomul;
        bool darker; // some pixels darker than the scene
    } cases[] = {{"no strength: the scene comes back", 0, false}, {"the start position", 10000, true}};
    for (const Case &c : cases) {
        AmbientOcclusionControls controls;
        controls.aomul = c.aomul;
        drawScene(*targets.main[0]);
        ASSERT_TRUE(
            runAmbientOcclusionPass(programs.ambientOcclusion, controls, *targets.main[0], *targets.main[1]));
        const Pixels out = readTarget(*targets.main[1]);
        int darker = 0, brighter = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                darker += out.grey(x, y) < scene.grey(x, y) - 2;
                brighter += out.grey(x, y) > scene.grey(x, y) + 1;
            }
        EXPECT_EQ(brighter, 0) << c.name;
        if (c.darker) {
            EXPECT_GT(darker, 50) << c.name;
            // The wall far from the box and the box's own face are left alone.
            EXPECT_EQ(out.grey(5, 5), scene.grey(5, 5)) << c.name;
            EXPECT_EQ(out.grey(kWidth / 2, kHeight / 2), scene.grey(kWidth / 2, kHeight / 2)) << c.name;
        } else {
            EXPECT_LE(largestDifference(out, scene), 1) << c.name;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(PostProcessing, BloomGlowsAroundABrightSquareAndLeavesBlackBlack) {
    Targets targets;
    Programs programs;
    // Black stays black.
    bindRenderTarget(*targets.main[0]);
    clearRenderTarget(*targets.main[0], 0, 0, 0, 0, 1.0f);
    drawScene(*targets.main[1]); // something in the destination that must be overwritten
    ASSERT_TRUE(runBloomPass(*programs.bloom, *targets.main[0], *targets.main[1]));
    const Pixels black = readTarget(*targets.main[1]);
    EXPECT_EQ(*std::max_element(black.rgba.begin(), black.rgba.end()), 0);

    drawScene(*targets.main[0], true);
    const Pixels scene = readTarget(*targets.main[0]);
    const int cx = kWidth / 2, cy = kHeight / 2, half = kWidth / 20; // the square is 0.2 wide
    ASSERT_EQ(scene.grey(cx, cy), 255);
    ASSERT_EQ(scene.grey(cx + half + 6, cy), 0);
    ASSERT_TRUE(runBloomPass(*programs.bloom, *targets.main[0], *targets.main[1]));
    const Pixels out = readTarget(*targets.main[1]);
    EXPECT_EQ(out.grey(cx, cy), 255);
    // Right beside the square the glow is strong, further out it fades, in the corner it is gone.
    const int near = out.grey(cx + half + 6, cy), far = out.grey(cx + half + 40, cy);
    EXPECT_GT(near, 40);
    EXPECT_GT(far, 0);
    EXPECT_LT(far, near);
    EXPECT_LE(out.grey(2, 2), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Frame steps 14-16: the target that holds the picture is the one each pass chain ends in, and
// it holds ambient occlusion followed by bloom.
TEST(PostProcessing, PingPongEndsOnTheTargetThatHoldsThePicture) {
    Targets targets, reference;
    Programs programs;
    AmbientOcclusionControls controls;
    struct Case {
        bool ssao, bloom;
        int expected;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 0}};
    for (const Case &c : cases) {
        // What the picture must be, made pass by pass in a second pair of targets.
        drawScene(*reference.main[0]);
        RenderTarget *from = reference.main[0], *to = reference.main[1];
        if (c.ssao)
            runAmbientOcclusionPass(programs.ambientOcclusion, controls, *from, *to), std::swap(from, to);
        if (c.bloom) runBloomPass(*programs.bloom, *from, *to), std::swap(from, to);
        const Pixels expected = readTarget(*from);

        drawScene(*targets.main[0]);
        drawScene(*targets.main[1], true); // stale contents in the other target
        int shown = runPostProcessing(c.ssao, c.bloom, programs.ambientOcclusion, controls, *programs.bloom,
                                      targets.main);
        EXPECT_EQ(shown, c.expected) << "ssao " << c.ssao << " bloom " << c.bloom;
        EXPECT_LE(largestDifference(readTarget(*targets.main[shown]), expected), 1)
            << "ssao " << c.ssao << " bloom " << c.bloom;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

std::vector<std::string> g_boxes;
void recordBox(const char *, const char *text) { g_boxes.push_back(text); }

TEST(PostProcessing, ABrokenProgramFailsToLinkKeepsItsLogAndStaysOutOfThePicture) {
    Targets targets;
    Programs programs;
    ShaderProgram broken;
    constructShaderProgram(broken, kPassThroughVertexSource,
                           "#version 110\nvoid main(void) { gl_FragColor = undeclaredColour; }\n");
    g_boxes.clear();
    setMessageBoxHook(recordBox);
    EXPECT_FALSE(compileOwnSources(broken));
    setMessageBoxHook(nullptr);
    EXPECT_NE(std::string(broken.log).find("undeclaredColour"), std::string::npos) << broken.log;
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], broken.log);
    // The names stay until destroyed.
    EXPECT_NE(broken.program, 0u);
    EXPECT_NE(broken.fragmentShader, 0u);

    // The pass is off: nothing is drawn and the picture stays in the first target.
    drawScene(*targets.main[0]);
    drawScene(*targets.main[1], true);
    const Pixels before = readTarget(*targets.main[1]);
    EXPECT_FALSE(
        runAmbientOcclusionPass(broken, AmbientOcclusionControls{}, *targets.main[0], *targets.main[1]));
    EXPECT_EQ(largestDifference(readTarget(*targets.main[1]), before), 0);
    EXPECT_EQ(
        runPostProcessing(true, false, broken, AmbientOcclusionControls{}, *programs.bloom, targets.main), 0);

    destroyShaderProgram(broken);
    EXPECT_EQ(broken.program | broken.vertexShader | broken.fragmentShader, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(PostProcessing, EveryRenderResolutionRunsBothPassesWithoutAGlError) {
    Targets targets(640, 480);
    Programs programs;
    const uint32_t colour0 = targets.main[0]->colourTexture, depth0 = targets.main[0]->depthTexture;
    const int sizes[8][2] = {{40, 30},   {80, 60},   {160, 120},  {320, 240},
                             {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
    for (int round = 0; round < 2; ++round)
        for (const auto &size : sizes) {
            for (RenderTarget *t : targets.main)
                resizeRenderTarget(*t, size[0], size[1]);
            drawScene(*targets.main[0], true);
            int shown = runPostProcessing(true, true, programs.ambientOcclusion, AmbientOcclusionControls{},
                                          *programs.bloom, targets.main);
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << size[0] << " x " << size[1];
            const Pixels out = readTarget(*targets.main[shown]);
            EXPECT_EQ(out.grey(size[0] / 2, size[1] / 2), 255) << size[0] << " x " << size[1];
        }
    // Re-made in place: the same names, nothing left behind.
    EXPECT_EQ(targets.main[0]->colourTexture, colour0);
    EXPECT_EQ(targets.main[0]->depthTexture, depth0);
}
} // namespace
