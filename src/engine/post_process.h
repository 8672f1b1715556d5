// Post-processing: the ambient-occlusion pass and the bloom chain, each drawing from one
// render target into the other.
#pragma once

#include "engine/render_target.h"
#include "engine/shader_program.h"

#include <cstdint>

// Eight small targets and three programs. Level i of A and B is (base >> i) pixels: 128, 64,
// 32 and 16 square for the 128 base, whatever the render resolution.
struct BloomChain {
    ShaderProgram blur, combine, background; // background: built with the others, never drawn with
    RenderTarget levelA[4], levelB[4];
    uint32_t baseWidth = 128, baseHeight = 128;
    float weights[5] = {}; // 1, 4, 7, 4, 1 over their sum
};

// What the SSAO panel's three sliders give the pass, read every frame it runs.
struct AmbientOcclusionControls {
    float aodist = -1000.0f;
    float aomul = 10000.0f;
    float far = 10000.0f;
};

// The ambient-occlusion shader object (a global built at start-up) stores its two sources.
// One textured quad over the whole viewport, texture coordinates 0..1: every pass draws it.
void drawFullQuad();
void constructAmbientOcclusionShader(ShaderProgram &shader);
// Compiles and links it; a link failure shows the log in a message box.
bool compileAmbientOcclusionShader(ShaderProgram &shader);

BloomChain *createBloomChain(uint32_t baseWidth, uint32_t baseHeight);
// Weights, the eight targets and the three programs. True when the programs the pass draws with
// linked (the bloom programs fail silently).
bool setUpBloomChain(BloomChain &chain);
// Deletes the chain's programs and targets (the GL context must still be current).
void releaseBloomChain(BloomChain &chain);
// Frees the object; its GL objects must have been released before the context went away.
void destroyBloomChain(BloomChain *chain);

// Ambient occlusion from `source` (colour and depth) into `destination`. With a program that did
// not link nothing is drawn and false comes back: the caller keeps showing `source`.
bool runAmbientOcclusionPass(const ShaderProgram &shader, const AmbientOcclusionControls &controls,
                             const RenderTarget &source, const RenderTarget &destination);
// Downsample into the chain, blur each level both ways, add them to the scene in `destination`.
// False (nothing drawn) when the chain's programs did not link.
bool runBloomPass(BloomChain &chain, const RenderTarget &source, const RenderTarget &destination);

// Frame steps 14 to 16: the image starts in targets[0]; each pass that is on (ambient occlusion
// first, then bloom on its result) draws into the other target. Returns the index of the target
// that holds the picture, the one the final blit shows.
int runPostProcessing(bool ssaoEnabled, bool bloomEnabled, const ShaderProgram &ambientOcclusion,
                      const AmbientOcclusionControls &controls, BloomChain &bloom,
                      RenderTarget *const targets[2]);
