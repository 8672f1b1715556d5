// Shader programs and the sources of the post-processing passes.
#include "engine/shader_program.h"

#include "engine/gl.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

const char *const kPassThroughVertexSource =
    "void main(void) { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }";

// Screen-space ambient occlusion from the scene's depth. Written for a strict GLSL 1.10
// compiler: float literals throughout, every accumulator set before it is read. Ring 0 has no
// samples and only halves the fade; ring i has 4 i samples on a circle of radius i, at angles
// that are multiples of 2 PI / (4 i). Their directions are written out: a software rasteriser
// would pay for a sine and a cosine per sample and pixel (a quarter of the pass on llvmpipe).
const char *const kAmbientOcclusionFragmentSource = R"(#version 110
uniform sampler2D uRenderedTexture;
uniform sampler2D uDepthTexture;
uniform sampler2D uLuminanceTexture;
uniform vec2 uResolution;
uniform float far;
uniform float aodist;
uniform float aomul;

const float near = 1.0;

float readDepth(vec2 c) {
    float z = texture2D(uDepthTexture, c).x;
    return (2.0 * near) / (far + near - z * (far - near));
}

vec2 noiseAt(vec2 c) {
    float nx = fract(sin(dot(c, vec2(12.9898, 78.233))) * 143758.5453);
    float ny = fract(sin(dot(c, vec2(12.9898, 78.233) * 2.0)) * 143758.5453);
    return vec2(nx, ny) * 0.004;
}

float occlusion(float d1, float d2) {
    float diff = sqrt(clamp(1.0 - (d1 - d2) / (aodist / (far - near)), 0.0, 1.0));
    return min(1.0, max(0.0, d1 - d2 - 0.00065) * aomul) * diff;
}

// One sample of a ring: `direction` is (cos, sin) of its angle times the ring's number.
float ringSample(vec2 c, float depth, vec2 direction, vec2 radius) {
    return occlusion(depth, readDepth(c + direction * radius));
}

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    float aspect = uResolution.x / uResolution.y;
    vec2 jitter = noiseAt(c);
    float depth = readDepth(c);
    float w = (1.0 / uResolution.x) / clamp(depth, 0.05, 1.0) + jitter.x * (1.0 - jitter.x);
    float h = (1.0 / uResolution.y) / clamp(depth, 0.05, 1.0) + jitter.y * (1.0 - jitter.y);

    vec2 radius = vec2(w, aspect * h);
    const float d = 1.41421356; // ring 2's diagonals: 2 cos(PI / 4)

    // Ring 1: four samples at fade 0.25.
    float ring1 = ringSample(c, depth, vec2(1.0, 0.0), radius) + ringSample(c, depth, vec2(0.0, 1.0), radius) +
                  ringSample(c, depth, vec2(-1.0, 0.0), radius) + ringSample(c, depth, vec2(0.0, -1.0), radius);
    // Ring 2: eight samples at fade 0.125.
    float ring2 = ringSample(c, depth, vec2(2.0, 0.0), radius) + ringSample(c, depth, vec2(d, d), radius) +
                  ringSample(c, depth, vec2(0.0, 2.0), radius) + ringSample(c, depth, vec2(-d, d), radius) +
                  ringSample(c, depth, vec2(-2.0, 0.0), radius) + ringSample(c, depth, vec2(-d, -d), radius) +
                  ringSample(c, depth, vec2(0.0, -2.0), radius) + ringSample(c, depth, vec2(d, -d), radius);
    float ao = ring1 * 0.25 + ring2 * 0.125;
    float weight = 4.0 * 0.25 + 8.0 * 0.125;
    ao = 1.0 - ao / weight;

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

const char *const kBloomCombineFragmentSource = R"(#version 110
uniform sampler2D Pass0;
uniform sampler2D Pass1;
uniform sampler2D Pass2;
uniform sampler2D Pass3;
uniform sampler2D Scene;
uniform float BloomAmount;

void main(void) {
    vec2 c = gl_TexCoord[0].st;
    gl_FragColor = texture2D(Scene, c) + 0.2 * texture2D(Pass0, c) + 0.3 * texture2D(Pass1, c) +
                   0.4 * texture2D(Pass2, c) + 0.5 * texture2D(Pass3, c);
}
)";

const char *const kBackgroundFragmentSource = R"(#version 110
uniform sampler2D source;
uniform vec4 bkgd;

void main(void) { gl_FragColor = texture2D(source, gl_TexCoord[0].st) + bkgd; }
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
