// The ambient-occlusion pass and the bloom chain over the render targets.
#include "engine/post_process.h"

#include "engine/gl.h"
#include "engine/profiler.h"

// Draws full-screen passes that each read one render target and write the other, so source and
// destination must be different targets. runPostProcessing orders the passes and swaps the two
// roles only after a pass reports that it drew. The bloom pass needs setUpBloomChain first, for
// its weights, small targets and programs; releaseBloomChain then has to run before
// destroyBloomChain, which frees only the object. The passes share one quad given in clip
// coordinates, which covers the viewport because bindRenderTarget loads identity matrices.
void drawFullQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
}

namespace {
// The ambient-occlusion pass samples with a radius fixed in texture space: it is given this
// resolution whatever the render resolution is.
constexpr float kAmbientOcclusionWidth = 1280, kAmbientOcclusionHeight = 720;

bool linked(const ShaderProgram &shader) {
    if (!shader.program || !ext::glGetProgramiv) return false;
    GLint status = 0;
    ext::glGetProgramiv(shader.program, GL_LINK_STATUS, &status);
    return status != 0;
}
} // namespace

void constructAmbientOcclusionShader(ShaderProgram &shader) {
    constructShaderProgram(shader, kPassThroughVertexSource, kAmbientOcclusionFragmentSource);
}

bool compileAmbientOcclusionShader(ShaderProgram &shader) { return compileOwnSources(shader); }

bool setUpPostProcessing(PostProcessing &post) {
    BloomChain &chain = post.bloom;
    const float taps[5] = {1, 4, 7, 4, 1};
    float sum = 0;
    for (float t : taps)
        sum += t;
    for (int k = 0; k < 5; ++k)
        chain.weights[k] = taps[k] / sum;

    for (uint32_t i = 0; i < 4; ++i) {
        createRenderTarget(chain.levelA[i], 1 + i, false, chain.baseWidth >> i, chain.baseHeight >> i, true);
        setRenderTargetWrap(chain.levelA[i], false);
        createRenderTarget(chain.levelB[i], 5 + i, false, chain.baseWidth >> i, chain.baseHeight >> i, true);
        setRenderTargetWrap(chain.levelB[i], false);
    }

    bool linked = compileShaderProgram(chain.brightPass, kPassThroughVertexSource, kBrightPassFragmentSource);
    linked &= compileShaderProgram(chain.blur, kPassThroughVertexSource, kBlurFragmentSource);
    linked &= compileShaderProgram(chain.combine, kPassThroughVertexSource, kBloomCombineFragmentSource);
    linked &= compileShaderProgram(chain.blur2D, kPassThroughVertexSource, kBlur2DFragmentSource);
    linked &= compileShaderProgram(chain.sum, kPassThroughVertexSource, kBloomSumFragmentSource);
    linked &= compileShaderProgram(chain.summedCombine, kPassThroughVertexSource,
                                   kBloomSummedCombineFragmentSource);
    linked &= compileShaderProgram(post.smoothing, kPassThroughVertexSource,
                                   kAmbientOcclusionSmoothingFragmentSource);
    linked &= compileShaderProgram(post.upsampling, kPassThroughVertexSource,
                                   kAmbientOcclusionUpsamplingFragmentSource);
    return linked;
}

void releasePostProcessing(PostProcessing &post) {
    BloomChain &chain = post.bloom;
    for (ShaderProgram *p : {&chain.brightPass, &chain.blur, &chain.combine, &chain.blur2D, &chain.sum,
                             &chain.summedCombine, &post.smoothing, &post.upsampling})
        destroyShaderProgram(*p);
    for (int i = 0; i < 4; ++i) {
        releaseRenderTarget(chain.levelA[i]);
        releaseRenderTarget(chain.levelB[i]);
    }
    releaseRenderTarget(post.occlusion);
}

namespace {
// A quad over the viewport whose texture coordinates run from u0, v0 to u1, v1.
void drawQuad(float u0, float v0, float u1, float v1) {
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0), glVertex2f(-1, -1);
    glTexCoord2f(u1, v0), glVertex2f(1, -1);
    glTexCoord2f(u1, v1), glVertex2f(1, 1);
    glTexCoord2f(u0, v1), glVertex2f(-1, 1);
    glEnd();
}
} // namespace

bool runAmbientOcclusionPass(const ShaderProgram &shader, PostProcessing &post, const PostControls &controls,
                             const RenderTarget &source, const RenderTarget &destination) {
    // A program that failed to link would draw nothing useful over the picture.
    const ShaderProgram &lay = post.fullQuality ? post.smoothing : post.upsampling;
    if (!linked(shader) || !linked(lay)) return false;
    const uint32_t width = post.fullQuality ? source.width : (source.width + 1) / 2;
    const uint32_t height = post.fullQuality ? source.height : (source.height + 1) / 2;
    RenderTarget &term = post.occlusion;
    if (!term.framebuffer || term.width != width || term.height != height) {
        createRenderTarget(term, 0, false, width, height, false);
        setRenderTargetWrap(term, false);
    }
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();

    // The occlusion term from the depth alone; at half size, texel i samples the picture's
    // texel 2 i (its centre), which the upsampling compares depths with.
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    bindDepthTexture(source);
    bindRenderTarget(term);
    useShaderProgram(shader);
    setUniformInt(shader, "uDepthTexture", 0);
    setUniformFloat(shader, "far", controls.far);
    setUniformFloat(shader, "aodist", controls.aodist);
    setUniformFloat(shader, "aomul", controls.aomul);
    setUniformVec2(shader, "uResolution", kAmbientOcclusionWidth, kAmbientOcclusionHeight);
    if (post.fullQuality) {
        drawFullQuad();
    } else {
        const float w = static_cast<float>(source.width), h = static_cast<float>(source.height);
        drawQuad(-0.5f / w, -0.5f / h, (2.0f * static_cast<float>(width) - 0.5f) / w,
                 (2.0f * static_cast<float>(height) - 0.5f) / h);
    }

    // Smoothed and laid over the colour. Units 1 and 2 are only read by the program: their
    // fixed-function texturing stays off.
    bindColourTexture(source);
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    bindDepthTexture(source);
    ext::glActiveTextureARB(GL_TEXTURE2_ARB);
    bindColourTexture(term);
    bindRenderTarget(destination);
    useShaderProgram(lay);
    setUniformInt(lay, "uRenderedTexture", 0);
    setUniformInt(lay, "uDepthTexture", 1);
    setUniformInt(lay, "uOcclusionTexture", 2);
    setUniformVec2(lay, "uTexel", 1.0f / static_cast<float>(source.width),
                   1.0f / static_cast<float>(source.height));
    if (!post.fullQuality)
        setUniformVec2(lay, "uHalfTexel", 1.0f / static_cast<float>(width),
                       1.0f / static_cast<float>(height));
    drawFullQuad();

    stopShaderProgram();
    glBindTexture(GL_TEXTURE_2D, 0);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    return true;
}

namespace {
// Each level blurred horizontally from A into B, then vertically back into A.
void blurBothWays(BloomChain &chain) {
    useShaderProgram(chain.blur);
    setUniformInt(chain.blur, "source", 0);
    static const char *const kCoefficients[5] = {"coefficients[0]", "coefficients[1]", "coefficients[2]",
                                                 "coefficients[3]", "coefficients[4]"};
    static const char *const kOffsets[5] = {"offsets[0]", "offsets[1]", "offsets[2]", "offsets[3]",
                                            "offsets[4]"};
    for (int k = 0; k < 5; ++k)
        setUniformFloat(chain.blur, kCoefficients[k], chain.weights[k]);
    for (int i = 0; i < 4; ++i) { // horizontal, A into B
        float texel = 1.0f / static_cast<float>(chain.levelA[i].width);
        for (int k = 0; k < 5; ++k)
            setUniformVec2(chain.blur, kOffsets[k], static_cast<float>(k - 2) * texel, 0);
        bindRenderTarget(chain.levelB[i]);
        bindColourTexture(chain.levelA[i]);
        drawFullQuad();
    }
    for (int i = 0; i < 4; ++i) { // vertical, B back into A
        float texel = 1.0f / static_cast<float>(chain.levelB[i].height);
        for (int k = 0; k < 5; ++k)
            setUniformVec2(chain.blur, kOffsets[k], 0, static_cast<float>(k - 2) * texel);
        bindRenderTarget(chain.levelA[i]);
        bindColourTexture(chain.levelB[i]);
        drawFullQuad();
    }
    stopShaderProgram();
}

// A pyramid in B: level 0 is A[0] blurred both ways at once, each further level the one before
// it halved and blurred in the same pass (it is blurred already, so halving it misses nothing).
void blurInOnePass(BloomChain &chain) {
    useShaderProgram(chain.blur2D);
    setUniformInt(chain.blur2D, "source", 0);
    for (int i = 0; i < 4; ++i) {
        setUniformVec2(chain.blur2D, "texel", 1.0f / static_cast<float>(chain.levelB[i].width),
                       1.0f / static_cast<float>(chain.levelB[i].height));
        bindRenderTarget(chain.levelB[i]);
        bindColourTexture(i == 0 ? chain.levelA[0] : chain.levelB[i - 1]);
        drawFullQuad();
    }
    stopShaderProgram();
}
} // namespace

bool runBloomPass(BloomChain &chain, const PostControls &controls, const RenderTarget &source,
                  const RenderTarget &destination, bool fullQuality) {
    if (!linked(chain.brightPass) || !linked(chain.blur)) return false;
    if (fullQuality ? !linked(chain.combine) : !linked(chain.sum) || !linked(chain.summedCombine))
        return false;
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    bindColourTexture(source);
    glColor4f(1, 1, 1, 1);

    // Level 0 takes what of the scene is bright; each further level samples the one before it,
    // so the filter halves the picture step by step rather than skipping texels.
    bindRenderTarget(chain.levelA[0]);
    useShaderProgram(chain.brightPass);
    setUniformInt(chain.brightPass, "source", 0);
    setUniformFloat(chain.brightPass, "threshold", controls.bloomThreshold);
    setUniformVec2(chain.brightPass, "spread", 0.25f / static_cast<float>(chain.levelA[0].width),
                   0.25f / static_cast<float>(chain.levelA[0].height));
    drawFullQuad();
    stopShaderProgram();
    if (fullQuality) {
        bindColourTexture(chain.levelA[0]);
        for (int i = 1; i < 4; ++i) {
            bindRenderTarget(chain.levelA[i]);
            drawFullQuad();
            bindColourTexture(chain.levelA[i]);
        }
        blurBothWays(chain);
    } else {
        blurInOnePass(chain);
    }

    static const char *const kPasses[5] = {"Pass0", "Pass1", "Pass2", "Pass3", "Scene"};
    // Full quality: the four blurred levels (back in A) and the scene in one combine. Otherwise
    // the levels (in B) are summed into A[0], free since the blur, and the combine reads that.
    const RenderTarget *blurred = fullQuality ? chain.levelA : chain.levelB;
    const ShaderProgram &gather = fullQuality ? chain.combine : chain.sum;
    if (!fullQuality) bindRenderTarget(chain.levelA[0]);
    useShaderProgram(gather);
    for (int unit = 0; unit < 4; ++unit) {
        ext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
        bindColourTexture(blurred[unit]);
        setUniformInt(gather, kPasses[unit], unit);
    }
    ext::glActiveTextureARB(GL_TEXTURE0_ARB + 4);
    glEnable(GL_TEXTURE_2D);
    bindColourTexture(source);
    const ShaderProgram *combine = &chain.combine;
    if (fullQuality) {
        setUniformInt(chain.combine, "Scene", 4);
    } else {
        glLoadIdentity();
        glColor4f(1, 0, 1, 1);
        drawFullQuad();
        combine = &chain.summedCombine;
        useShaderProgram(*combine);
        ext::glActiveTextureARB(GL_TEXTURE0_ARB);
        bindColourTexture(chain.levelA[0]);
        setUniformInt(*combine, "Glow", 0);
        setUniformInt(*combine, "Scene", 4);
    }
    bindRenderTarget(destination);
    setUniformFloat(*combine, "BloomAmount", controls.bloomAmount);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 0, 1, 1);
    drawFullQuad();

    // Clean-up of the chain.
    stopShaderProgram();
    for (int unit = 1; unit <= 4; ++unit) {
        ext::glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    ext::glActiveTexture(GL_TEXTURE0);
    return true;
}

int runPostProcessing(bool ssaoEnabled, bool bloomEnabled, const ShaderProgram &ambientOcclusion,
                      const PostControls &controls, PostProcessing &post, RenderTarget *const targets[2]) {
    // A pass whose program did not link draws nothing and leaves the picture where it is.
    int pingPong = 0;
    if (ssaoEnabled) {
        VX_PROFILE_SCOPE("ShaderSSAO");
        if (runAmbientOcclusionPass(ambientOcclusion, post, controls, *targets[pingPong],
                                    *targets[1 - pingPong]))
            pingPong = 1 - pingPong;
    }
    if (bloomEnabled) {
        VX_PROFILE_SCOPE("ShaderBloom");
        if (runBloomPass(post.bloom, controls, *targets[pingPong], *targets[1 - pingPong], post.fullQuality))
            pingPong = 1 - pingPong;
    }
    return pingPong;
}
