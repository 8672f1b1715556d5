// Render-state and client-array caches.
#include "engine/render_state.h"

#include "engine/gl.h"

namespace {
// Remembers the last render-state word and client-array word and makes GL calls only for what
// differs from them. setRenderState compares by group and hands changed groups to the apply
// functions, while setClientArrays compares bit by bit; both call through the table g_gl points
// to. The caches hold only while other code leaves the covered state alone.
void glEnableCall(unsigned cap) { glEnable(cap); }
void glDisableCall(unsigned cap) { glDisable(cap); }
void glFrontFaceCall(unsigned mode) { glFrontFace(mode); }
void glCullFaceCall(unsigned mode) { glCullFace(mode); }
void glDepthFuncCall(unsigned func) { glDepthFunc(func); }
void glAlphaFuncCall(unsigned func, float ref) { glAlphaFunc(func, ref); }
void glBlendFuncCall(unsigned src, unsigned dst) { glBlendFunc(src, dst); }
void glEnableClientStateCall(unsigned array) { glEnableClientState(array); }
void glDisableClientStateCall(unsigned array) { glDisableClientState(array); }

// Filled by position, so the order must match the members of RenderStateGl; swapping two entries
// of the same type would still compile.
const RenderStateGl kRealGl = {glEnableCall,    glDisableCall,           glFrontFaceCall,
                               glCullFaceCall,  glDepthFuncCall,         glAlphaFuncCall,
                               glBlendFuncCall, glEnableClientStateCall, glDisableClientStateCall};

const RenderStateGl *g_gl = &kRealGl;
uint32_t g_renderState = 0;
uint32_t g_clientArrays = 0;

void applyDepth(const RenderStateGl &gl, uint32_t word) {
    // Fixed order; a caller sets one bit, so exactly one of these applies.
    if (word & RS_NO_DEPTH) gl.disable(GL_DEPTH_TEST);
    if (word & RS_DEPTH_LESS) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_LESS);
    if (word & RS_DEPTH_GREATER) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_GREATER);
    if (word & RS_DEPTH_LEQUAL) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_LEQUAL);
    if (word & RS_DEPTH_GEQUAL) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_GEQUAL);
    if (word & RS_DEPTH_ALWAYS) gl.enable(GL_DEPTH_TEST), gl.depthFunc(GL_ALWAYS);
}

void applyCulling(const RenderStateGl &gl, uint32_t word) {
    // Two culling bits at once match no case and make no call, whereas the depth and blending
    // functions apply each set bit in turn.
    switch (word & kCullGroup) {
    case RS_NO_CULL: gl.disable(GL_CULL_FACE); break;
    case RS_CULL_FRONT: gl.enable(GL_CULL_FACE), gl.frontFace(GL_CW), gl.cullFace(GL_FRONT); break;
    case RS_CULL_BACK: gl.enable(GL_CULL_FACE), gl.frontFace(GL_CW), gl.cullFace(GL_BACK); break;
    default: break; // 3, 5, 6, 7: not a culling mode
    }
}

void applyBlending(const RenderStateGl &gl, uint32_t word) {
    // Every mode sets both the alpha test and blending, since the mode before it may have left
    // either one on.
    if (word & RS_OPAQUE) gl.disable(GL_ALPHA_TEST), gl.disable(GL_BLEND);
    if (word & RS_BLEND)
        gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (word & RS_CUTOUT) gl.enable(GL_ALPHA_TEST), gl.alphaFunc(GL_GREATER, 0.1f), gl.disable(GL_BLEND);
    if (word & RS_ADDITIVE) gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_ONE, GL_ONE);
    // The result is 2 x source x destination, so a source of 0.5 leaves the destination unchanged.
    if (word & RS_MODULATE)
        gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    if (word & RS_MULTIPLY)
        gl.disable(GL_ALPHA_TEST), gl.enable(GL_BLEND), gl.blendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
}
} // namespace

const RenderStateGl &realRenderStateGl() { return kRealGl; }

// Keeps the pointer, so the table must live as long as it is installed.
void setRenderStateGl(const RenderStateGl *gl) {
    g_gl = gl ? gl : &kRealGl;
    g_renderState = 0;
    g_clientArrays = 0;
}

void setRenderState(uint32_t word) {
    if (word == g_renderState) return;
    const RenderStateGl &gl = *g_gl;
    // From 0x11 (no culling, texture) to 0x14 (cull back, texture) the difference is 0x5, so only
    // the culling calls are made.
    uint32_t changed = word ^ g_renderState;
    if (changed & kDepthGroup) applyDepth(gl, word);
    if (changed & kCullGroup) applyCulling(gl, word);
    if (changed & kTextureGroup) {
        if (word & RS_NO_TEXTURE) gl.disable(GL_TEXTURE_2D);
        if (word & RS_TEXTURE) gl.enable(GL_TEXTURE_2D);
    }
    if (changed & kBlendGroup) applyBlending(gl, word);
    // Stored whole: a group missing from this word is cached as empty, and the next word that
    // names it repeats its calls even if GL still has that mode.
    g_renderState = word;
}

void setClientArrays(uint32_t word) {
    // Entry i belongs to bit 1 << i: CA_VERTEX, CA_COLOUR, CA_TEXCOORD.
    static const unsigned kArrays[3] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
    const RenderStateGl &gl = *g_gl;
    for (int i = 0; i < 3; ++i) {
        uint32_t bit = 1u << i;
        if (!((word ^ g_clientArrays) & bit)) continue;
        // Unlike in the render-state word, a bit that goes clear turns its array off.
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
// From 0 a clear bit counts as already off, so the next word sends enables but no disables.
void forgetClientArrays() { g_clientArrays = 0; }
