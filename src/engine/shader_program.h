// GLSL programs of the full-screen passes: sources, GL names and the last info log; compile,
// link, use, uniforms by name, destroy. The level itself is drawn with the fixed-function pipeline.
#pragma once

#include "base/dynarray.h"

#include <cstdint>

struct ShaderProgram {
    ByteString vertexSource;
    ByteString fragmentSource;
    uint32_t vertexShader = 0, fragmentShader = 0, program = 0; // GL names, 0 = none
    char log[4096] = {}; // the info logs of the last compile (shaders, then program), zero-terminated
};

// Sources in use (GLSL 1.10 with the fixed-function built-ins).
extern const char *const kPassThroughVertexSource;
extern const char *const kAmbientOcclusionFragmentSource;          // the occlusion term
extern const char *const kAmbientOcclusionSmoothingFragmentSource; // its blur, laid over the colour
extern const char *const kBlurFragmentSource;
extern const char *const kBrightPassFragmentSource; // what of the scene glows
extern const char *const kBloomCombineFragmentSource;
// The faster forms the passes use unless asked for full quality.
extern const char *const kAmbientOcclusionUpsamplingFragmentSource; // half-size term, laid over the colour
extern const char *const kBlur2DFragmentSource;                     // the blur both ways in one pass
extern const char *const kBloomSumFragmentSource;                   // the blurred levels summed once
extern const char *const kBloomSummedCombineFragmentSource;         // the scene and the summed glow

// Stores both texts; the GL names stay 0. Null texts make an empty program.
void constructShaderProgram(ShaderProgram &shader, const char *vertex, const char *fragment);
// Compiles both shaders and links them. A shader that does not compile shows up as a link
// failure; the log keeps the shader's message and the link message. True when the program linked.
bool compileShaderProgram(ShaderProgram &shader, const char *vertex, const char *fragment);
// The same with the stored texts; a link failure is also shown in a message box.
bool compileOwnSources(ShaderProgram &shader);

void useShaderProgram(const ShaderProgram &shader);
void stopShaderProgram();
// The program must be in use. Each call looks the name up again (a dozen per frame at most).
void setUniformInt(const ShaderProgram &shader, const char *name, int value);
void setUniformFloat(const ShaderProgram &shader, const char *name, float value);
void setUniformVec2(const ShaderProgram &shader, const char *name, float x, float y);

// Deletes the program, then the vertex and the fragment shader, each only if it exists.
void destroyShaderProgram(ShaderProgram &shader);
