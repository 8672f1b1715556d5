// Render targets over EXT framebuffer objects.
#include "engine/render_target.h"

#include "engine/engine.h"
#include "engine/gl.h"

namespace {
// Works on whichever texture is bound to the active unit. The null pointer reserves storage
// without filling it, so the texels are undefined until something is drawn or cleared.
void allocateColour(const RenderTarget &t) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Clamped: the ambient occlusion's samples past an edge of the picture must not read the
// opposite edge.
void setUpDepthTexture(const RenderTarget &t) {
    setTextureSampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
    // With comparison off a shader reads the stored depth itself, and GL_LUMINANCE repeats it in
    // red, green and blue.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(t.width),
                 static_cast<GLsizei>(t.height), 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
}

// Leaves GL_MODELVIEW selected, so a later bare glLoadIdentity in a pass resets that matrix. With
// both at identity, a quad from -1 to 1 fills the viewport.
void loadIdentityMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
} // namespace

// May be called again on a live target: existing GL names are kept and only their storage is
// replaced, which is how runAmbientOcclusionPass follows a change of size.
void createRenderTarget(RenderTarget &t, uint32_t identifier, bool withDepth, uint32_t width, uint32_t height,
                        bool linear) {
    t.withDepth = withDepth ? 1 : 0;
    t.withDepthCopy = t.withDepth;
    // Only the low 16 bits are kept: 1280 stays 1280, but 65536 would become 0.
    t.width = width & 0xFFFF;
    t.height = height & 0xFFFF;
    t.identifier = identifier;

    if (!t.colourTexture) glGenTextures(1, &t.colourTexture);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t.colourTexture);
    // Wrapping goes back to repeat on every call, so a caller wanting clamped edges has to call
    // setRenderTargetWrap afterwards each time.
    setTextureSampling(linear ? GL_LINEAR : GL_NEAREST, GL_REPEAT);
    allocateColour(t);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (t.withDepth) {
        if (!t.depthTexture) glGenTextures(1, &t.depthTexture);
        glBindTexture(GL_TEXTURE_2D, t.depthTexture);
        setUpDepthTexture(t);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    if (!t.framebuffer) ext::glGenFramebuffersEXT(1, &t.framebuffer);
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t.framebuffer);
    ext::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                   t.colourTexture, 0);
    if (t.withDepth)
        ext::glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                       t.depthTexture, 0);
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// The framebuffer needs no new attachment because the texture names stay the same. Colour sampling
// becomes linear and repeating whatever createRenderTarget was given.
void resizeRenderTarget(RenderTarget &t, uint32_t width, uint32_t height) {
    t.width = width & 0xFFFF;
    t.height = height & 0xFFFF;
    glBindTexture(GL_TEXTURE_2D, t.colourTexture);
    setTextureSampling(GL_LINEAR, GL_REPEAT);
    allocateColour(t);
    if (t.withDepth) {
        glBindTexture(GL_TEXTURE_2D, t.depthTexture);
        setUpDepthTexture(t);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void setRenderTargetWrap(RenderTarget &t, bool repeat) {
    GLint mode = repeat ? GL_REPEAT : GL_CLAMP;
    const uint32_t textures[2] = {t.colourTexture, t.depthTexture};
    for (uint32_t name : textures) {
        // A target without depth has name 0 here; binding that would alter GL's default texture
        // instead.
        if (!name) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void bindRenderTarget(const RenderTarget &t) {
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t.framebuffer);
    // The viewport is not part of a framebuffer object, so it must follow each switch, as between
    // bloom levels of 128 and 64 pixels.
    glViewport(0, 0, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height));
    loadIdentityMatrices();
}

// Clears whatever framebuffer is bound, so bind `t` first; `t` itself only decides whether depth
// is included.
void clearRenderTarget(const RenderTarget &t, float red, float green, float blue, float alpha, float depth) {
    glClearColor(red, green, blue, alpha);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | (t.withDepth ? GL_DEPTH_BUFFER_BIT : 0));
}

// Binds on the active texture unit, which the caller selects beforehand.
void bindColourTexture(const RenderTarget &t) { glBindTexture(GL_TEXTURE_2D, t.colourTexture); }
void bindDepthTexture(const RenderTarget &t) { glBindTexture(GL_TEXTURE_2D, t.depthTexture); }

void bindWindowTarget(const Engine &engine) {
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, static_cast<GLsizei>(engine.width), static_cast<GLsizei>(engine.height));
    loadIdentityMatrices();
}

void releaseRenderTarget(RenderTarget &t) {
    if (t.framebuffer) ext::glDeleteFramebuffersEXT(1, &t.framebuffer);
    if (t.colourTexture) glDeleteTextures(1, &t.colourTexture);
    if (t.depthTexture) glDeleteTextures(1, &t.depthTexture);
    // Zeroed names make a second release harmless and let createRenderTarget generate new ones.
    t.framebuffer = t.colourTexture = t.depthTexture = 0;
}

// Takes ownership: `t` must come from `new`, and the GL context must still be current.
void destroyRenderTarget(RenderTarget *t) {
    if (!t) return;
    releaseRenderTarget(*t);
    delete t;
}
