// Render-state and client-array caches.
#include "engine/render_state.h"

#include "engine/gl.h"

namespace {
void glEnableCall(unsigned cap) { glEnable(cap); }
void glDisableCall(unsigned cap) { glDisable(cap); }
void glFrontFaceCall(unsigned mode) { glFrontFace(mode); }
void glCullFaceCall(unsigned mode) { glCullFace(mode); }
void glDepthFuncCall(unsigned func) { glDepthFunc(func); }
void glAlphaFuncCall(unsigned func, float ref) { glAlphaFunc(func, ref); }
void glBlendFuncCall(unsigned src, unsigned dst) { glBlendFunc(src, dst); }
void glEnableClientStateCall(unsigned array) { glEnableClientState(array); }
void glDisableClientStateCall(unsigned array) { glDisableClientState(array); }

const RenderStateGl kRealGl = {glEnableCall,    glDisableCall,           glFrontFaceCall,
                               glCullFaceCall,  glDepthFuncCall,         glAlphaFuncCall,
                               glBlendFuncCall, glEnableClientStateCall, glDisableClientStateCall};

const RenderStateGl *g_gl = &kRealGl;
uint32_t g_renderState = 0;
uint32_t g_clientArrays = 0;

void applyDepth(const RenderStateGl &gl, uint32_t word) {
    // Fixed order; a caller sets one bit, so exactly one of these applies.
    if (word & 0x20) gl.disable(GL_DEPTH_TEST);
    if (word & 0x40) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_LESS);
    if (word & 0x200) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_GREATER);
    if (word & 0x100) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_LEQUAL);
    if (word & 0x80) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_GEQUAL);
    if (word & 0x400) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_ALWAYS);
}

void applyCulling(const RenderStateGl &gl, uint32_t word) {
    switch (word & kCullGroup) {
    case 1: gl.disable(GL_CULL_FACE); break;
    case 2: gl.enable(GL_CULL_FACE), gl.frontFace(GL_CW), gl.cullFace(GL_FRONT); break;
    case 4: gl.enable(GL_CULL_FACE), gl.frontFace(GL_CW), gl.cullFace(GL_BACK); break;
    default: break; // 3, 5, 6, 7: not a culling mode
    }
}

void applyBlending(const RenderStateGl &gl, uint32_t word) {
    if (word & 0x800) gl.disable(GL_ALPHA_TEST), gl.disable(GL_BLEND);
    if (word & 0x1000)
        gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (word & 0x2000) gl.enable(GL_ALPHA_TEST), gl.alphaFunc(GL_GREATER, 0.1f), gl.disable(GL_BLEND);
    if (word & 0x4000) gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_ONE, GL_ONE);
    if (word & 0x8000)
        gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    if (word & 0x10000)
        gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
}
} // namespace

const RenderStateGl &realRenderStateGl() { return kRealGl; }

void setRenderStateGl(const RenderStateGl *gl) {
    g_gl = gl ? gl : &kRealGl;
    g_renderState = 0;
    g_clientArrays = 0;
}

void setRenderState(uint32_t word) {
    if (word == g_renderState) return;
    const RenderStateGl &gl = *g_gl;
    uint32_t changed = word ^ g_renderState;
    if (changed & kDepthGroup) applyDepth(gl, word);
    if (changed & kCullGroup) applyCulling(gl, word);
    if (changed & kTextureGroup) {
        if (word & 0x8) gl.disable(GL_TEXTURE_2D);
        if (word & 0x10) gl.enable(GL_TEXTURE_2D);
    }
    if (changed & kBlendGroup) applyBlending(gl, word);
    g_renderState = word;
}

void setClientArrays(uint32_t word) {
    static const unsigned kArrays[3] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
    const RenderStateGl &gl = *g_gl;
    for (int i = 0; i < 3; ++i) {
        uint32_t bit = 1u << i;
        if (!((word ^ g_clientArrays) & bit)) continue;
        if (word & bit)
            gl.enableClientState(kArrays[i]);
        else
            gl.disableClientState(kArrays[i]);
    }
    g_clientArrays = word;
}

uint32_t cachedRenderState() { return g_renderState; }
uint32_t cachedClientArrays() { return g_clientArrays; }
void forgetRenderState() { g_renderState = 0; }
void forgetClientArrays() { g_clientArrays = 0; }
