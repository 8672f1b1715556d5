// Post-processing: the ambient-occlusion pass and the bloom chain, each drawing from one
// render target into the other.
#pragma once

#include "engine/render_target.h"
#include "engine/shader_program.h"

#include <cstdint>

// What the Post-processing panel's sliders give the passes, read every frame they run. The
// defaults suit a lit level: creases and contact shadows darken, bright things glow and the rest
// is left alone. The former look is aodist 0 or less, threshold 0 and amount 1.4.
struct PostControls {
    // Ambient occlusion; the names are those of its uniforms.
    float aodist = 256;  // occlusion distance in world units: a surface further in front does not darken
    float aomul = 10000; // strength: darkening per unit of the pass's scaled depth
    float far = 10000;   // far plane in world units: the scale of that depth
    // Bloom.
    float bloomThreshold = 0.6f; // brightness (0 black, 1 white) where the glow starts
    float bloomAmount = 1.0f;    // the combine's `BloomAmount`
    bool operator==(const PostControls &) const = default;
};

// Eight small targets and three programs. Level i of A and B is (base >> i) pixels: 128, 64,
// 32 and 16 square for the 128 base, whatever the render resolution.
struct BloomChain {
    ShaderProgram brightPass, blur, combine;
    // The faster chain: a pyramid in B, each level blurred both ways in the pass that makes it,
    // the levels summed into A[0], and a combine over the picture that reads that one texture.
    ShaderProgram blur2D, sum, summedCombine;
    RenderTarget levelA[4], levelB[4];
    uint32_t baseWidth = 128, baseHeight = 128;
    float weights[5] = {}; // 1, 4, 7, 4, 1 over their sum
};

// The GL objects of both passes, made once the GL context is up (the ambient-occlusion program
// itself is a global built at start-up).
// By default the occlusion term is computed at half the picture's size and brought back with a
// depth-aware upsampling, and the bloom's combine reads its levels summed once: over the eight
// views of the large level the picture stays within 35 dB (peak signal to noise) of full
// quality at a fraction of the cost.
struct PostProcessing {
    BloomChain bloom;
    ShaderProgram smoothing;  // full quality: the ambient occlusion's depth-aware 2 x 2 blur
    ShaderProgram upsampling; // the half-size term's depth-aware upsampling
    RenderTarget occlusion;   // the occlusion term, at the picture's size or half of it
    bool fullQuality = false; // the slower passes the faster ones are measured against
};

// One textured quad over the whole viewport, texture coordinates 0..1: every pass draws it.
void drawFullQuad();
// The ambient-occlusion shader object stores its two sources.
void constructAmbientOcclusionShader(ShaderProgram &shader);
// Compiles and links it; a link failure shows the log in a message box.
bool compileAmbientOcclusionShader(ShaderProgram &shader);

// Weights, the bloom targets and the four programs. True when they all linked (only the
// ambient-occlusion program reports a failure).
bool setUpPostProcessing(PostProcessing &post);
// Deletes the programs and targets (the GL context must still be current).
void releasePostProcessing(PostProcessing &post);

// Ambient occlusion from `source` (colour and depth) into `destination`, through the occlusion
// target (re-made at the source's size when that changes). With a program that did not link
// nothing is drawn and false comes back: the caller keeps showing `source`.
bool runAmbientOcclusionPass(const ShaderProgram &shader, PostProcessing &post, const PostControls &controls,
                             const RenderTarget &source, const RenderTarget &destination);
// Bright-pass into the chain, blur each level both ways, add them to the scene in `destination`.
// False (nothing drawn) when the chain's programs did not link.
bool runBloomPass(BloomChain &chain, const PostControls &controls, const RenderTarget &source,
                  const RenderTarget &destination, bool fullQuality = false);

// Frame steps 14 to 16: the image starts in targets[0]; each pass that is on (ambient occlusion
// first, then bloom on its result) draws into the other target. Returns the index of the target
// that holds the picture, the one the final blit shows.
int runPostProcessing(bool ssaoEnabled, bool bloomEnabled, const ShaderProgram &ambientOcclusion,
                      const PostControls &controls, PostProcessing &post, RenderTarget *const targets[2]);
