// Off-screen render targets: a colour texture, an optional depth texture and a framebuffer.
#pragma once

#include <cstdint>

struct Engine;

struct RenderTarget {
    uint32_t width = 0, height = 0; // only the low 16 bits of the requested size are kept
    uint32_t identifier = 0;        // 1..8 for the bloom chain, 0 for the others
    uint32_t withDepthCopy = 0;
    uint32_t depthTexture = 0, colourTexture = 0; // GL names, 0 = none
    uint32_t withDepth = 0;                       // clears and resizes look at this one
    uint32_t framebuffer = 0;
};

// Makes (or reuses) the GL objects. Colour is RGBA8; depth is a 24-bit depth texture.
void createRenderTarget(RenderTarget &target, uint32_t identifier, bool withDepth, uint32_t width,
                        uint32_t height, bool linear);
// Re-allocates the textures at the new size; afterwards the colour texture samples with
// GL_REPEAT and GL_LINEAR whatever was set before; the depth texture is clamped at its edges.
void resizeRenderTarget(RenderTarget &target, uint32_t width, uint32_t height);
void setRenderTargetWrap(RenderTarget &target, bool repeat);
// Framebuffer, viewport and identity projection and model-view.
void bindRenderTarget(const RenderTarget &target);
void clearRenderTarget(const RenderTarget &target, float red, float green, float blue, float alpha,
                       float depth);
void bindColourTexture(const RenderTarget &target);
void bindDepthTexture(const RenderTarget &target);
void bindWindowTarget(const Engine &engine);
// Deletes the GL objects, each if it exists; the names become 0.
void releaseRenderTarget(RenderTarget &target);
// Deletes the GL objects and the object itself.
void destroyRenderTarget(RenderTarget *target);
