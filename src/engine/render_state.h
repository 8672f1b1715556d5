// The render-state word and client-array word caches: one process-wide cache each, turning a
// new word into GL calls only for the groups of state that changed. Main thread only.
#pragma once

#include <cstdint>

// The render-state word: at most one bit (or value) per group; a group without one leaves
// that part of the GL state as it is.
constexpr uint32_t RS_NO_CULL = 0x1;         // culling: off
constexpr uint32_t RS_CULL_FRONT = 0x2;      //   clockwise front faces, cull the front
constexpr uint32_t RS_CULL_BACK = 0x4;       //   clockwise front faces, cull the back
constexpr uint32_t RS_NO_TEXTURE = 0x8;      // texturing: GL_TEXTURE_2D off
constexpr uint32_t RS_TEXTURE = 0x10;        //   on
constexpr uint32_t RS_NO_DEPTH = 0x20;       // depth test: off
constexpr uint32_t RS_DEPTH_LESS = 0x40;     //   on, GL_LESS
constexpr uint32_t RS_DEPTH_GEQUAL = 0x80;   //   on, GL_GEQUAL
constexpr uint32_t RS_DEPTH_LEQUAL = 0x100;  //   on, GL_LEQUAL
constexpr uint32_t RS_DEPTH_GREATER = 0x200; //  on, GL_GREATER
constexpr uint32_t RS_DEPTH_ALWAYS = 0x400;  //   on, GL_ALWAYS
constexpr uint32_t RS_OPAQUE = 0x800;        // blending: no alpha test, no blend
constexpr uint32_t RS_BLEND = 0x1000;        //   source alpha over the scene
constexpr uint32_t RS_CUTOUT = 0x2000;       //   alpha test > 0.1, no blend
constexpr uint32_t RS_ADDITIVE = 0x4000;     //   one + one
constexpr uint32_t RS_MODULATE = 0x8000;     //   destination colour x source colour, doubling
constexpr uint32_t RS_MULTIPLY = 0x10000;    //   destination colour, one minus source alpha

// Group masks of the render-state word.
constexpr uint32_t kCullGroup = RS_NO_CULL | RS_CULL_FRONT | RS_CULL_BACK;
constexpr uint32_t kTextureGroup = RS_NO_TEXTURE | RS_TEXTURE;
constexpr uint32_t kDepthGroup =
    RS_NO_DEPTH | RS_DEPTH_LESS | RS_DEPTH_GEQUAL | RS_DEPTH_LEQUAL | RS_DEPTH_GREATER | RS_DEPTH_ALWAYS;
constexpr uint32_t kBlendGroup = RS_OPAQUE | RS_BLEND | RS_CUTOUT | RS_ADDITIVE | RS_MODULATE | RS_MULTIPLY;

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

// The client arrays of setClientArrays: vertex, colour and texture-coordinate arrays.
constexpr uint32_t CA_VERTEX = 0x1;
constexpr uint32_t CA_COLOUR = 0x2;
constexpr uint32_t CA_TEXCOORD = 0x4;
constexpr uint32_t CA_NONE = 0;
constexpr uint32_t CA_MESH = CA_VERTEX | CA_COLOUR | CA_TEXCOORD; // what the level's geometry draws from

void setRenderState(uint32_t word);
void setClientArrays(uint32_t word);
uint32_t cachedRenderState();
uint32_t cachedClientArrays();
// Back to 0 without a GL call, for code that changed the covered state behind the caches.
void forgetRenderState();
void forgetClientArrays();
