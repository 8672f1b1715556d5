// Shader programs and the sources of the post-processing passes.
#include "engine/shader_program.h"

#include "engine/gl.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

const char *const kPassThroughVertexSource =
    "void main(void) { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }";

// Screen-space ambient occlusion from the scene's depth: the occlusion term alone, which the
// smoothing pass below blurs and lays over the colour. Written for a strict GLSL 1.10 compiler:
// float literals throughout, every accumulator set before it is read. The samples come in pairs
// on opposite sides of the pixel: ring 1 holds 2 pairs at radius 1, ring 2 holds 4 at radius 2,
// their directions written out (a software rasteriser would pay for a sine and a cosine per
// sample and pixel). Window depth is affine over the screen on a plane, so on any flat surface,
// a floor seen at a grazing angle too, a pair's mean depth is the pixel's own: only a crease,
// where the pair's mean lies in front of the pixel, darkens. Each pixel of a 2 x 2 block turns
// and stretches the rings its own way (a fixed pattern, not noise), so the smoothing's 2 x 2
// average sees all four patterns and leaves no grain.
const char *const kAmbientOcclusionFragmentSource = R"(#version 110
uniform sampler2D uDepthTexture;
uniform vec2 uResolution;
uniform float far;
uniform float aodist;
uniform float aomul;

const float near = 1.0;

// Distance from the eye along the view in world units: the view's far plane lies so far
// beyond any level that z = 1 - near / distance.
float eyeDistance(float z) { return near / max(1.0 - z, 1.0e-7); }

// How a sample more than `aodist` units in front of the pixel (another object, not a crease)
// is left out; no limit when `aodist` is 0 or less.
float inRange(float distance, float z) {
    return aodist > 0.0 ? sqrt(clamp(1.0 - (distance - eyeDistance(z)) / aodist, 0.0, 1.0)) : 1.0;
}

// How much a pair darkens the pixel: by `aomul` per unit of the pass's scaled depth
// 2 distance / (far + 2 distance) that the pair's mean lies in front of the pixel, after a
// tolerance.
float occlusion(float z, float distance, float slope, vec2 c, vec2 offset) {
    float za = texture2D(uDepthTexture, c + offset).x;
    float zb = texture2D(uDepthTexture, c - offset).x;
    float inFront = (z - 0.5 * (za + zb)) * distance * distance; // world units, near enough
    float strength = min(1.0, max(0.0, inFront * slope - 0.00065) * aomul);
    return strength * min(inRange(distance, za), inRange(distance, zb));
}

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    float z = texture2D(uDepthTexture, c).x;
    float distance = eyeDistance(z);
    float depth = (2.0 * distance) / (far + 2.0 * distance);
    // The scaled depth's change per world unit at this distance.
    float slope = (2.0 * far) / ((far + 2.0 * distance) * (far + 2.0 * distance));

    // This pixel's turn and stretch of the rings: 0, 22.5, 45 or 67.5 degrees, 1.5 to 2.6 times.
    vec2 cell = mod(floor(gl_FragCoord.xy), 2.0);
    vec2 turn = mix(mix(vec2(1.5, 0.0), vec2(1.8478, 0.7654), cell.x),
                    mix(vec2(1.3258, 1.3258), vec2(0.9949, 2.4020), cell.x), cell.y);
    float aspect = uResolution.x / uResolution.y;
    vec2 radius = vec2(1.0 / uResolution.x, aspect / uResolution.y) / clamp(depth, 0.05, 1.0);
    mat2 spin = mat2(turn.x, turn.y, -turn.y, turn.x);

    const float d = 1.41421356; // ring 2's diagonals: 2 cos(PI / 4)
    float ring1 = occlusion(z, distance, slope, c, spin * vec2(1.0, 0.0) * radius) +
                  occlusion(z, distance, slope, c, spin * vec2(0.0, 1.0) * radius);
    float ring2 = occlusion(z, distance, slope, c, spin * vec2(2.0, 0.0) * radius) +
                  occlusion(z, distance, slope, c, spin * vec2(d, d) * radius) +
                  occlusion(z, distance, slope, c, spin * vec2(0.0, 2.0) * radius) +
                  occlusion(z, distance, slope, c, spin * vec2(-d, d) * radius);
    // A sample of ring 1 weighs 0.25, one of ring 2 0.125: a pair twice that; they add up to 2.
    float ao = 1.0 - (ring1 * 0.5 + ring2 * 0.25) / 2.0;
    gl_FragColor = vec4(ao, ao, ao, 1.0);
}
)";

// The occlusion term averaged over the pixel's 2 x 2 block, each neighbour only while it lies on
// the same surface (within 5 % of the pixel's distance): the average does not bleed across a
// depth edge. Bright pixels (average above 1, only from unclamped input) are spared.
const char *const kAmbientOcclusionSmoothingFragmentSource = R"(#version 110
uniform sampler2D uRenderedTexture;
uniform sampler2D uDepthTexture;
uniform sampler2D uOcclusionTexture;
uniform vec2 uTexel;

float eyeDistance(vec2 c) { return 1.0 / max(1.0 - texture2D(uDepthTexture, c).x, 1.0e-7); }

float neighbour(vec2 c, float distance, inout float weight) {
    float w = step(abs(eyeDistance(c) - distance), 0.05 * distance);
    weight += w;
    return w * texture2D(uOcclusionTexture, c).r;
}

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    float distance = eyeDistance(c);
    float weight = 1.0;
    float sum = texture2D(uOcclusionTexture, c).r;
    sum += neighbour(c + vec2(uTexel.x, 0.0), distance, weight);
    sum += neighbour(c + vec2(0.0, uTexel.y), distance, weight);
    sum += neighbour(c + uTexel, distance, weight);
    float ao = sum / weight;

    vec3 colour = texture2D(uRenderedTexture, c).rgb;
    float avg = (colour.r + colour.g + colour.b) / 3.0;
    vec3 lum = vec3(clamp(3.0 * max(0.0, avg - 1.0), 0.0, 1.0));
    gl_FragColor = vec4(colour * mix(vec3(ao), vec3(1.0), lum), 1.0);
}
)";

// The occlusion term computed at half the picture's size, brought back to it: each pixel averages
// the 2 x 2 half-size texels from its own on (texel i computed at the picture's texel 2 i), which
// hold the four turns of the sampling pattern, so the average leaves no grain. Of those only the
// ones on the pixel's own surface (within 5 % of its distance) count, so that no darkening bleeds
// across a depth edge. A pixel none of them shares a surface with (a thin thing) keeps its colour.
const char *const kAmbientOcclusionUpsamplingFragmentSource = R"(#version 110
uniform sampler2D uRenderedTexture;
uniform sampler2D uDepthTexture;
uniform sampler2D uOcclusionTexture;
uniform vec2 uTexel;     // of the picture
uniform vec2 uHalfTexel; // of the occlusion term

float eyeDistance(vec2 c) { return 1.0 / max(1.0 - texture2D(uDepthTexture, c).x, 1.0e-7); }

// Half-size texel `h` (its index), when it lies on the pixel's surface.
float neighbour(vec2 h, float distance, inout float weight) {
    float same = step(abs(eyeDistance((2.0 * h + 0.5) * uTexel) - distance), 0.05 * distance);
    weight += same;
    return same * texture2D(uOcclusionTexture, (h + 0.5) * uHalfTexel).r;
}

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    float distance = eyeDistance(c);
    vec2 i = floor(0.5 * floor(gl_FragCoord.xy));
    float weight = 0.0;
    float sum = neighbour(i, distance, weight);
    sum += neighbour(i + vec2(1.0, 0.0), distance, weight);
    sum += neighbour(i + vec2(0.0, 1.0), distance, weight);
    sum += neighbour(i + vec2(1.0, 1.0), distance, weight);
    float ao = weight > 0.0 ? sum / weight : 1.0;

    vec3 colour = texture2D(uRenderedTexture, c).rgb;
    float avg = (colour.r + colour.g + colour.b) / 3.0;
    vec3 lum = vec3(clamp(3.0 * max(0.0, avg - 1.0), 0.0, 1.0));
    gl_FragColor = vec4(colour * mix(vec3(ao), vec3(1.0), lum), 1.0);
}
)";

const char *const kBlurFragmentSource = R"(#version 110
uniform sampler2D source;
uniform float coefficients[5];
uniform vec2 offsets[5];

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    vec4 sum = vec4(0.0);
    for (int k = 0; k < 5; ++k)
        sum += coefficients[k] * texture2D(source, c + offsets[k]);
    gl_FragColor = sum;
}
)";

// What of the scene glows: the part of each pixel's brightness (luma) above `threshold`,
// stretched so that white stays white, in the pixel's own hue; 0 gives the scene back. Four
// taps a quarter of a texel of the 128-pixel level apart, so a small bright thing in a large
// picture is not missed between two samples.
const char *const kBrightPassFragmentSource = R"(#version 110
uniform sampler2D source;
uniform float threshold;
uniform vec2 spread;

vec3 bright(vec2 c) {
    vec3 colour = texture2D(source, c).rgb;
    float luma = dot(colour, vec3(0.299, 0.587, 0.114));
    float above = max(luma - threshold, 0.0) / max(1.0 - threshold, 0.001);
    return colour * (above / max(luma, 0.0001));
}

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    vec3 sum = bright(c + vec2(-spread.x, -spread.y)) + bright(c + vec2(spread.x, -spread.y)) +
               bright(c + vec2(-spread.x, spread.y)) + bright(c + spread);
    gl_FragColor = vec4(0.25 * sum, 1.0);
}
)";

// The scene and `BloomAmount` times the blurred levels, the coarser weighing more (0.2, 0.3,
// 0.4 and 0.5 over their sum 1.4): an amount of 1.4 with no threshold is the full-scene glow.
const char *const kBloomCombineFragmentSource = R"(#version 110
uniform sampler2D Pass0;
uniform sampler2D Pass1;
uniform sampler2D Pass2;
uniform sampler2D Pass3;
uniform sampler2D Scene;
uniform float BloomAmount;

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    vec3 glow = (0.2 * texture2D(Pass0, c).rgb + 0.3 * texture2D(Pass1, c).rgb + 0.4 * texture2D(Pass2, c).rgb +
                 0.5 * texture2D(Pass3, c).rgb) / 1.4;
    vec4 scene = texture2D(Scene, c);
    gl_FragColor = vec4(scene.rgb + BloomAmount * glow, scene.a);
}
)";

namespace {
// The log gathers every message of one compile: a driver's link log may only say that a shader
// did not compile, so the shader's own message is kept in front of it.
char *logEnd(ShaderProgram &s, GLsizei &room) {
    size_t used = std::strlen(s.log);
    if (used > 0 && used + 1 < sizeof s.log && s.log[used - 1] != '\n')
        s.log[used++] = '\n', s.log[used] = '\0';
    room = static_cast<GLsizei>(sizeof s.log - used);
    return s.log + used;
}

GLuint compileShader(ShaderProgram &s, GLenum kind, const char *text) {
    GLuint shader = ext::glCreateShader(kind);
    if (!shader) return 0;
    const GLchar *source = text ? text : "";
    ext::glShaderSource(shader, 1, &source, nullptr);
    ext::glCompileShader(shader);
    GLint compiled = 0;
    ext::glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        GLsizei room = 0;
        char *end = logEnd(s, room);
        if (room > 1) ext::glGetShaderInfoLog(shader, room, nullptr, end);
    }
    return shader;
}
} // namespace

void constructShaderProgram(ShaderProgram &s, const char *vertex, const char *fragment) {
    s.vertexSource = vertex;
    s.fragmentSource = fragment;
    s.vertexShader = s.fragmentShader = s.program = 0;
    s.log[0] = '\0';
}

bool compileShaderProgram(ShaderProgram &s, const char *vertex, const char *fragment) {
    // Compiling again would orphan the names of the first compile.
    destroyShaderProgram(s);
    s.log[0] = '\0';
    if (!ext::glCreateShader || !ext::glCreateProgram) {
        std::snprintf(s.log, sizeof s.log, "no GLSL support");
        return false;
    }
    s.vertexShader = compileShader(s, GL_VERTEX_SHADER, vertex);
    s.fragmentShader = compileShader(s, GL_FRAGMENT_SHADER, fragment);
    s.program = ext::glCreateProgram();
    if (!s.program) {
        if (!s.log[0]) std::snprintf(s.log, sizeof s.log, "no GLSL support");
        return false;
    }
    if (s.vertexShader) ext::glAttachShader(s.program, s.vertexShader);
    if (s.fragmentShader) ext::glAttachShader(s.program, s.fragmentShader);
    ext::glLinkProgram(s.program);
    GLint linked = 0;
    ext::glGetProgramiv(s.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLsizei room = 0;
        char *end = logEnd(s, room);
        if (room > 1) ext::glGetProgramInfoLog(s.program, room, nullptr, end);
    }
    s.log[sizeof s.log - 1] = '\0';
    return linked != 0;
}

bool compileOwnSources(ShaderProgram &s) {
    // The texts are copied: compiling must not depend on the storage of the object it fills.
    ByteString vertex = s.vertexSource, fragment = s.fragmentSource;
    bool linked = compileShaderProgram(s, vertex.terminated(), fragment.terminated());
    if (!linked) showMessageBox("Vantolex", s.log[0] ? s.log : "The shader program did not link.");
    return linked;
}

void useShaderProgram(const ShaderProgram &s) { ext::glUseProgram(s.program); }
void stopShaderProgram() { ext::glUseProgram(0); }

void setUniformInt(const ShaderProgram &s, const char *name, int value) {
    ext::glUniform1i(ext::glGetUniformLocation(s.program, name), value);
}

void setUniformFloat(const ShaderProgram &s, const char *name, float value) {
    ext::glUniform1f(ext::glGetUniformLocation(s.program, name), value);
}

void setUniformVec2(const ShaderProgram &s, const char *name, float x, float y) {
    ext::glUniform2f(ext::glGetUniformLocation(s.program, name), x, y);
}

void destroyShaderProgram(ShaderProgram &s) {
    if (s.program) ext::glDeleteProgram(s.program);
    if (s.vertexShader) ext::glDeleteShader(s.vertexShader);
    if (s.fragmentShader) ext::glDeleteShader(s.fragmentShader);
    s.program = s.vertexShader = s.fragmentShader = 0;
}

// The blurred levels summed once at the chain's base size, so that the combine over the whole
// picture reads one texture for the glow: the same weights as the combine of the four.
const char *const kBloomSumFragmentSource = R"(#version 110
uniform sampler2D Pass0;
uniform sampler2D Pass1;
uniform sampler2D Pass2;
uniform sampler2D Pass3;

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    vec3 glow = (0.2 * texture2D(Pass0, c).rgb + 0.3 * texture2D(Pass1, c).rgb + 0.4 * texture2D(Pass2, c).rgb +
                 0.5 * texture2D(Pass3, c).rgb) / 1.4;
    gl_FragColor = vec4(glow, 1.0);
}
)";

// The scene and `BloomAmount` times the summed glow.
const char *const kBloomSummedCombineFragmentSource = R"(#version 110
uniform sampler2D Glow;
uniform sampler2D Scene;
uniform float BloomAmount;

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    vec4 scene = texture2D(Scene, c);
    gl_FragColor = vec4(scene.rgb + BloomAmount * texture2D(Glow, c).rgb, scene.a);
}
)";

// The blur of the chain in one pass: the 1, 4, 7, 4, 1 weights both ways, over a 5 x 5 block
// read as 3 x 3 linear taps (a pair of texels weighing 1 and 4 is one tap 1.2 texels out,
// weighing 5).
const char *const kBlur2DFragmentSource = R"(#version 110
uniform sampler2D source;
uniform vec2 texel;

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    vec2 o = 1.2 * texel;
    vec4 row0 = 5.0 * texture2D(source, c + vec2(-o.x, -o.y)) + 7.0 * texture2D(source, c + vec2(0.0, -o.y)) +
                5.0 * texture2D(source, c + vec2(o.x, -o.y));
    vec4 row1 = 5.0 * texture2D(source, c + vec2(-o.x, 0.0)) + 7.0 * texture2D(source, c) +
                5.0 * texture2D(source, c + vec2(o.x, 0.0));
    vec4 row2 = 5.0 * texture2D(source, c + vec2(-o.x, o.y)) + 7.0 * texture2D(source, c + vec2(0.0, o.y)) +
                5.0 * texture2D(source, c + o);
    gl_FragColor = (5.0 * row0 + 7.0 * row1 + 5.0 * row2) / 289.0;
}
)";
