// The render-state word and client-array word caches: one process-wide cache each, turning a
// new word into GL calls only for the groups of state that changed. Main thread only.
#pragma once

#include <cstdint>

// Group masks of the render-state word.
constexpr uint32_t kCullGroup = 0x7;
constexpr uint32_t kTextureGroup = 0x18;
constexpr uint32_t kDepthGroup = 0x7E0;
constexpr uint32_t kBlendGroup = 0x1F800;

// Client-array word bits.
constexpr uint32_t kVertexArray = 0x1;
constexpr uint32_t kColorArray = 0x2;
constexpr uint32_t kTexCoordArray = 0x4;

// The GL calls the caches make. Tests install a recording table instead of the real one.
struct RenderStateGl {
    void (*enable)(unsigned cap);
    void (*disable)(unsigned cap);
    void (*frontFace)(unsigned mode);
    void (*cullFace)(unsigned mode);
    void (*depthFunc)(unsigned func);
    void (*alphaFunc)(unsigned func, float ref);
    void (*blendFunc)(unsigned src, unsigned dst);
    void (*enableClientState)(unsigned array);
    void (*disableClientState)(unsigned array);
};
const RenderStateGl &realRenderStateGl();
// Installs `gl` (null restores the real GL) and forgets both caches.
void setRenderStateGl(const RenderStateGl *gl);

void setRenderState(uint32_t word);
void setClientArrays(uint32_t word);
uint32_t cachedRenderState();
uint32_t cachedClientArrays();
// Back to 0 without a GL call, for code that changed the covered state behind the caches.
void forgetRenderState();
void forgetClientArrays();
