// The shader programs and the post-processing passes on the real GL: the programs compile on a
// strict GLSL compiler; ambient occlusion darkens creases and nothing else (no flat surface, no
// halo at a depth edge), and gives the scene back with no strength; bloom glows around bright
// things only and leaves the rest as it was; the ping-pong lands on the right target, a broken
// program is reported and kept out of the picture, and every render resolution works.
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

void beginScene(const RenderTarget &target, float grey) {
    bindRenderTarget(target);
    glDepthMask(GL_TRUE);
    clearRenderTarget(target, grey, grey, grey, 0, 1.0f);
    setTextureUnits(sharedEngine(), false, false, false, false);
    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_DEPTH_LESS | RS_OPAQUE);
}

// The state the main loop leaves for the passes.
void endScene() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    setTextureUnits(sharedEngine(), true, false, false, false);
    glColor4f(1, 1, 1, 1);
}

// A grey wall far away with a red box standing in front of it: depth edges all round the box.
// `bright` draws a white square on black instead, with no depth.
void drawScene(const RenderTarget &target, bool bright = false) {
    beginScene(target, bright ? 0.0f : 0.5f);
    if (bright) {
        glColor4f(1, 1, 1, 1);
        quad(-0.1f, -0.1f, 0.1f, 0.1f, 0);
    } else {
        glColor4f(0.8f, 0.2f, 0.2f, 1);
        quad(-0.4f, -0.4f, 0.4f, 0.4f, -0.5f);
    }
    endScene();
}

// Scenes in world units through the view's own projection (90 degrees, near 1, far 1000000),
// the eye at the origin looking down -z, every surface mid grey.
enum class World { Wall, Floor, Crease, NearQuad };
void drawWorld(const RenderTarget &target, World world) {
    beginScene(target, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 1000000);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    auto floor = [](float far) {
        glBegin(GL_QUADS);
        glVertex3f(-20000, -300, -10), glVertex3f(20000, -300, -10);
        glVertex3f(20000, -300, -far), glVertex3f(-20000, -300, -far);
        glEnd();
    };
    switch (world) {
    case World::Wall: quad(-5000, -5000, 5000, 5000, -2000); break; // facing the camera
    case World::Floor: floor(40000); break;                         // seen at a grazing angle
    case World::Crease: floor(2000), quad(-5000, -300, 5000, 5000, -2000); break;
    case World::NearQuad: quad(-5000, -5000, 5000, 5000, -3000), quad(-100, -100, 100, 100, -500); break;
    }
    endScene();
}

struct Programs {
    ShaderProgram ambientOcclusion;
    PostProcessing post;
    bool ambientOcclusionLinked = false, postLinked = false;
    Programs() {
        sharedEngine();
        constructAmbientOcclusionShader(ambientOcclusion);
        ambientOcclusionLinked = compileAmbientOcclusionShader(ambientOcclusion);
        postLinked = setUpPostProcessing(post);
    }
    ~Programs() {
        destroyShaderProgram(ambientOcclusion);
        releasePostProcessing(post);
    }
};

TEST(PostProcessing, EveryProgramCompilesAndLinksOnAStrictCompiler) {
    sharedEngine();
    struct Case {
        const char *name, *fragment;
    } cases[] = {{"ambient occlusion", kAmbientOcclusionFragmentSource},
                 {"five-tap blur", kBlurFragmentSource},
                 {"ambient-occlusion smoothing", kAmbientOcclusionSmoothingFragmentSource},
                 {"bright pass", kBrightPassFragmentSource},
                 {"bloom combine", kBloomCombineFragmentSource},
                 {"ambient-occlusion upsampling", kAmbientOcclusionUpsamplingFragmentSource},
                 {"blur both ways", kBlur2DFragmentSource},
                 {"bloom sum", kBloomSumFragmentSource},
                 {"summed bloom combine", kBloomSummedCombineFragmentSource}};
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
    EXPECT_TRUE(programs.postLinked) << programs.post.bloom.brightPass.log << programs.post.bloom.blur.log
                                     << programs.post.bloom.combine.log << programs.post.smoothing.log;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Pixels of `out` darker than `scene` by more than 2 levels, brighter by more than 1.
int darkerPixels(const Pixels &out, const Pixels &scene) {
    int darker = 0;
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x)
            darker += out.grey(x, y) < scene.grey(x, y) - 2;
    return darker;
}

int brighterPixels(const Pixels &out, const Pixels &scene) {
    int brighter = 0;
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x)
            brighter += out.grey(x, y) > scene.grey(x, y) + 1;
    return brighter;
}

Pixels ambientOcclusionOf(Programs &programs, Targets &targets, World world, const PostControls &controls,
                          Pixels *scene = nullptr) {
    drawWorld(*targets.main[0], world);
    if (scene) *scene = readTarget(*targets.main[0]);
    EXPECT_TRUE(runAmbientOcclusionPass(programs.ambientOcclusion, programs.post, controls, *targets.main[0],
                                        *targets.main[1]));
    return readTarget(*targets.main[1]);
}

// Without normals a pass easily takes a plane seen at an angle for a crease: the whole floor
// would go grey.
TEST(PostProcessing, AmbientOcclusionLeavesFlatSurfacesAlone) {
    Targets targets;
    Programs programs;
    struct Case {
        const char *name;
        World world;
    } cases[] = {{"a wall facing the camera", World::Wall}, {"a floor at a grazing angle", World::Floor}};
    for (const Case &c : cases) {
        Pixels scene;
        const Pixels out = ambientOcclusionOf(programs, targets, c.world, PostControls{}, &scene);
        EXPECT_EQ(darkerPixels(out, scene), 0) << c.name;
        EXPECT_EQ(brighterPixels(out, scene), 0) << c.name;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(PostProcessing, AmbientOcclusionDarkensACreaseOnlyWithStrength) {
    Targets targets;
    Programs programs;
    struct Case {
        const char *name;
        float aomul;
        bool darker;
    } cases[] = {{"no strength: the scene comes back", 0, false},
                 {"the defaults", PostControls{}.aomul, true}};
    for (const Case &c : cases) {
        PostControls controls;
        controls.aomul = c.aomul;
        Pixels scene;
        const Pixels out = ambientOcclusionOf(programs, targets, World::Crease, controls, &scene);
        EXPECT_EQ(brighterPixels(out, scene), 0) << c.name;
        if (!c.darker) {
            EXPECT_LE(largestDifference(out, scene), 1) << c.name;
            continue;
        }
        // The crease is the row where the floor meets the wall: 300 below the eye at 2000 is
        // 0.15 of the half height under the middle.
        const int crease = kHeight / 2 - static_cast<int>(0.15f * kHeight / 2);
        EXPECT_LT(out.grey(kWidth / 2, crease + 1), scene.grey(kWidth / 2, crease + 1) - 5) << c.name;
        EXPECT_LT(out.grey(kWidth / 2, crease - 2), scene.grey(kWidth / 2, crease - 2) - 5) << c.name;
        // Far from it the floor and the wall are left alone.
        EXPECT_EQ(out.grey(kWidth / 2, 5), scene.grey(kWidth / 2, 5)) << c.name;
        EXPECT_EQ(out.grey(kWidth / 2, kHeight - 5), scene.grey(kWidth / 2, kHeight - 5)) << c.name;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A near quad far in front of a wall is another object, not a crease: the wall around it keeps
// its colour beyond a few pixels (the range check) and the smoothing does not bleed the quad's
// value over the edge. With no limit on the distance the halo comes back.
TEST(PostProcessing, AmbientOcclusionLeavesNoHaloAtADepthEdge) {
    Targets targets;
    Programs programs;
    // The quad, 200 wide at 500, covers the middle fifth of the picture.
    const int left = kWidth / 2 - kWidth / 10, right = kWidth / 2 + kWidth / 10;
    const int bottom = kHeight / 2 - kHeight / 10, top = kHeight / 2 + kHeight / 10;
    auto haloPixels = [&](const Pixels &out, const Pixels &scene) {
        int halo = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool nearEdge = x >= left - 3 && x < right + 3 && y >= bottom - 3 && y < top + 3;
                const bool onQuad = x >= left + 3 && x < right - 3 && y >= bottom + 3 && y < top - 3;
                if ((!nearEdge || onQuad) && out.grey(x, y) < scene.grey(x, y) - 2) ++halo;
            }
        return halo;
    };
    Pixels scene;
    Pixels out = ambientOcclusionOf(programs, targets, World::NearQuad, PostControls{}, &scene);
    ASSERT_EQ(scene.grey(kWidth / 2, kHeight / 2), scene.grey(5, 5)); // both grey: only depth differs
    EXPECT_EQ(haloPixels(out, scene), 0);
    EXPECT_EQ(brighterPixels(out, scene), 0);

    PostControls unlimited;
    unlimited.aodist = 0;
    out = ambientOcclusionOf(programs, targets, World::NearQuad, unlimited);
    EXPECT_GT(haloPixels(out, scene), 100);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

Pixels bloomOf(Programs &programs, Targets &targets, const PostControls &controls) {
    EXPECT_TRUE(runBloomPass(programs.post.bloom, controls, *targets.main[0], *targets.main[1]));
    return readTarget(*targets.main[1]);
}

TEST(PostProcessing, BloomGlowsOnlyAroundWhatIsBright) {
    Targets targets;
    Programs programs;
    // Black stays black.
    bindRenderTarget(*targets.main[0]);
    clearRenderTarget(*targets.main[0], 0, 0, 0, 0, 1.0f);
    drawScene(*targets.main[1]); // something in the destination that must be overwritten
    const Pixels black = bloomOf(programs, targets, PostControls{});
    EXPECT_EQ(*std::max_element(black.rgba.begin(), black.rgba.end()), 0);

    // A dark grey scene with a white square in the middle.
    auto drawDarkScene = [&] {
        beginScene(*targets.main[0], 0.25f);
        glColor4f(1, 1, 1, 1);
        quad(-0.1f, -0.1f, 0.1f, 0.1f, 0);
        endScene();
    };
    drawDarkScene();
    const Pixels scene = readTarget(*targets.main[0]);
    const int cx = kWidth / 2, cy = kHeight / 2, half = kWidth / 20; // the square is 0.2 wide
    ASSERT_EQ(scene.grey(cx, cy), 255);
    ASSERT_EQ(scene.grey(cx + half + 6, cy), 64);
    const Pixels out = bloomOf(programs, targets, PostControls{});
    EXPECT_EQ(out.grey(cx, cy), 255);
    // Right beside the square the glow is strong, further out it fades.
    const int near = out.grey(cx + half + 6, cy) - 64, further = out.grey(cx + half + 30, cy) - 64;
    EXPECT_GT(near, 30);
    EXPECT_GT(further, 0);
    EXPECT_LT(further, near);
    // Far from the square the dark scene is as it was.
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (std::abs(x - cx) > kWidth / 4 || std::abs(y - cy) > kHeight / 4)
                changed += std::abs(out.grey(x, y) - scene.grey(x, y)) > 1;
    EXPECT_EQ(changed, 0);

    // No threshold and an amount of 1.4: the whole scene glows, as it once did.
    PostControls old;
    old.bloomThreshold = 0, old.bloomAmount = 1.4f;
    drawDarkScene();
    const Pixels washed = bloomOf(programs, targets, old);
    EXPECT_GT(washed.grey(5, 5), scene.grey(5, 5) + 40);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Frame steps 14-16: the target that holds the picture is the one each pass chain ends in, and
// it holds ambient occlusion followed by bloom.
TEST(PostProcessing, PingPongEndsOnTheTargetThatHoldsThePicture) {
    Targets targets, reference;
    Programs programs;
    const PostControls controls;
    struct Case {
        bool ssao, bloom;
        int expected;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 0}};
    for (const Case &c : cases) {
        // What the picture must be, made pass by pass in a second pair of targets.
        drawScene(*reference.main[0]);
        RenderTarget *from = reference.main[0], *to = reference.main[1];
        if (c.ssao)
            runAmbientOcclusionPass(programs.ambientOcclusion, programs.post, controls, *from, *to),
                std::swap(from, to);
        if (c.bloom) runBloomPass(programs.post.bloom, controls, *from, *to), std::swap(from, to);
        const Pixels expected = readTarget(*from);

        drawScene(*targets.main[0]);
        drawScene(*targets.main[1], true); // stale contents in the other target
        int shown = runPostProcessing(c.ssao, c.bloom, programs.ambientOcclusion, controls, programs.post,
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
        runAmbientOcclusionPass(broken, programs.post, PostControls{}, *targets.main[0], *targets.main[1]));
    EXPECT_EQ(largestDifference(readTarget(*targets.main[1]), before), 0);
    EXPECT_EQ(runPostProcessing(true, false, broken, PostControls{}, programs.post, targets.main), 0);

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
            int shown = runPostProcessing(true, true, programs.ambientOcclusion, PostControls{},
                                          programs.post, targets.main);
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << size[0] << " x " << size[1];
            const Pixels out = readTarget(*targets.main[shown]);
            EXPECT_EQ(out.grey(size[0] / 2, size[1] / 2), 255) << size[0] << " x " << size[1];
        }
    // Re-made in place: the same names, nothing left behind.
    EXPECT_EQ(targets.main[0]->colourTexture, colour0);
    EXPECT_EQ(targets.main[0]->depthTexture, depth0);
}
} // namespace
