// Post-processing: the ambient-occlusion pass and the bloom chain, each drawing from one
// render target into the other. (The shaders are not built yet: both passes copy the picture.)
#pragma once

#include "engine/render_target.h"

#include <cstdint>

struct ShaderProgram {
    const char *vertexSource = nullptr;
    const char *fragmentSource = nullptr;
    uint32_t program = 0; // GL name, 0 until compiled
};

struct BloomChain {
    ShaderProgram blur, combine, background;
    RenderTarget levelA[4], levelB[4]; // 128, 64, 32, 16 pixels square for a 128 base
    uint32_t baseWidth = 128, baseHeight = 128;
    float weights[5] = {};
};

// The ambient-occlusion shader object (a global built at start-up) with its sources.
void constructAmbientOcclusionShader(ShaderProgram &shader);
bool compileAmbientOcclusionShader(ShaderProgram &shader);
void destroyShaderProgram(ShaderProgram &shader);

BloomChain *createBloomChain(uint32_t baseWidth, uint32_t baseHeight);
void setUpBloomChain(BloomChain &chain);
void destroyBloomPrograms(BloomChain &chain);
void destroyBloomChain(BloomChain *chain);

// Ambient occlusion from `source` (colour and depth) into `destination`.
void runAmbientOcclusionPass(ShaderProgram &shader, RenderTarget &source, RenderTarget &destination);
void runBloomPass(BloomChain &chain, RenderTarget &source, RenderTarget &destination);
