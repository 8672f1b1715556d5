// The ambient-occlusion pass and the bloom chain over the render targets.
#include "engine/post_process.h"

#include "engine/gl.h"
#include "engine/profiler.h"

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
    linked &= compileShaderProgram(post.smoothing, kPassThroughVertexSource,
                                   kAmbientOcclusionSmoothingFragmentSource);
    return linked;
}

void releasePostProcessing(PostProcessing &post) {
    BloomChain &chain = post.bloom;
    for (ShaderProgram *p : {&chain.brightPass, &chain.blur, &chain.combine, &post.smoothing})
        destroyShaderProgram(*p);
    for (int i = 0; i < 4; ++i) {
        releaseRenderTarget(chain.levelA[i]);
        releaseRenderTarget(chain.levelB[i]);
    }
    releaseRenderTarget(post.occlusion);
}

bool runAmbientOcclusionPass(const ShaderProgram &shader, PostProcessing &post, const PostControls &controls,
                             const RenderTarget &source, const RenderTarget &destination) {
    // A program that failed to link would draw nothing useful over the picture.
    if (!linked(shader) || !linked(post.smoothing)) return false;
    RenderTarget &term = post.occlusion;
    if (!term.framebuffer || term.width != source.width || term.height != source.height) {
        createRenderTarget(term, 0, false, source.width, source.height, false);
        setRenderTargetWrap(term, false);
    }
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();

    // The occlusion term from the depth alone.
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
    drawFullQuad();

    // Smoothed and laid over the colour. Units 1 and 2 are only read by the program: their
    // fixed-function texturing stays off.
    bindColourTexture(source);
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    bindDepthTexture(source);
    ext::glActiveTextureARB(GL_TEXTURE2_ARB);
    bindColourTexture(term);
    bindRenderTarget(destination);
    const ShaderProgram &smoothing = post.smoothing;
    useShaderProgram(smoothing);
    setUniformInt(smoothing, "uRenderedTexture", 0);
    setUniformInt(smoothing, "uDepthTexture", 1);
    setUniformInt(smoothing, "uOcclusionTexture", 2);
    setUniformVec2(smoothing, "uTexel", 1.0f / static_cast<float>(source.width),
                   1.0f / static_cast<float>(source.height));
    drawFullQuad();

    stopShaderProgram();
    glBindTexture(GL_TEXTURE_2D, 0);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    return true;
}

bool runBloomPass(BloomChain &chain, const PostControls &controls, const RenderTarget &source,
                  const RenderTarget &destination) {
    if (!linked(chain.brightPass) || !linked(chain.blur) || !linked(chain.combine)) return false;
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
    bindColourTexture(chain.levelA[0]);
    for (int i = 1; i < 4; ++i) {
        bindRenderTarget(chain.levelA[i]);
        drawFullQuad();
        bindColourTexture(chain.levelA[i]);
    }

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

    bindColourTexture(source);
    bindRenderTarget(destination);

    useShaderProgram(chain.combine);
    static const char *const kPasses[5] = {"Pass0", "Pass1", "Pass2", "Pass3", "Scene"};
    for (int unit = 0; unit < 5; ++unit) {
        ext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
        if (unit < 4)
            bindColourTexture(chain.levelA[unit]);
        else
            bindColourTexture(source);
        setUniformInt(chain.combine, kPasses[unit], unit);
    }
    setUniformFloat(chain.combine, "BloomAmount", controls.bloomAmount);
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
        if (runBloomPass(post.bloom, controls, *targets[pingPong], *targets[1 - pingPong]))
            pingPong = 1 - pingPong;
    }
    return pingPong;
}
