// Post-processing passes (placeholders: the picture is copied unchanged).
#include "engine/post_process.h"

#include "engine/gl.h"

namespace {
void copyTarget(RenderTarget &source, RenderTarget &destination) {
    bindRenderTarget(destination);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    bindColourTexture(source);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
}
} // namespace

void constructAmbientOcclusionShader(ShaderProgram &shader) {
    shader.vertexSource =
        "void main(void) { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }";
    shader.fragmentSource = nullptr;
    shader.program = 0;
}

bool compileAmbientOcclusionShader(ShaderProgram &) { return true; }
void destroyShaderProgram(ShaderProgram &shader) { shader.program = 0; }

BloomChain *createBloomChain(uint32_t baseWidth, uint32_t baseHeight) {
    auto *chain = new BloomChain;
    chain->baseWidth = baseWidth;
    chain->baseHeight = baseHeight;
    return chain;
}

void setUpBloomChain(BloomChain &chain) {
    const float taps[5] = {1, 4, 7, 4, 1};
    for (int k = 0; k < 5; ++k)
        chain.weights[k] = taps[k] / 17;
}

void destroyBloomPrograms(BloomChain &chain) {
    destroyShaderProgram(chain.blur);
    destroyShaderProgram(chain.combine);
    destroyShaderProgram(chain.background);
}

void destroyBloomChain(BloomChain *chain) { delete chain; }

void runAmbientOcclusionPass(ShaderProgram &, RenderTarget &source, RenderTarget &destination) {
    copyTarget(source, destination);
}

void runBloomPass(BloomChain &, RenderTarget &source, RenderTarget &destination) {
    copyTarget(source, destination);
}
