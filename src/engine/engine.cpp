// Engine initialisation, viewport, clears, texture units, key snapshots, shut-down; the
// TextureSlotTable; the GL colour from HSV.
#include "engine/engine.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "platform/platform.h"

#include <cstring>

// Brings a GL context up on a platform window, fixes the starting render state, and later takes it
// down again. initialiseEngine creates the context first, because the GL calls and the entry-point
// lookup after it need one. Texture slots map small indices to GL texture names that are generated
// on first use. The ext entry points are tested for null before use, so a driver without them
// loses that feature but not the rest.
EngineCaptureHooks engineCaptureHooks;

namespace {
// Shared by prepareEngine and initialiseEngine, so the font prepared is the one created later.
const char *const kDefaultFace = "Verdana";
constexpr int32_t kDefaultPoints = 24;
} // namespace

void prepareEngine(Engine &engine) { prepareFont(engine, kDefaultFace, kDefaultPoints); }

// A false result comes only after the font and render state are set up. contextAlive is set before
// the context is created, so shutDownEngine does its work even after a failure.
bool initialiseEngine(Engine &engine, PlatformWindow *owner, uint32_t width, uint32_t height) {
    engine.videoCapture = nullptr;
    engine.owner = owner;
    engine.window = owner;
    engine.contextAlive = 1;
    engine.width = width;
    engine.height = height;

    createGlContext(owner); // a failure shows up as missing entry points below
    setViewport(engine, width, height);

    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // A fragment passes only when its depth exceeds the stored one, so clearEngine needs a low
    // depth: after a clear to 1 nothing would pass.
    glDepthFunc(GL_GREATER);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);

    bool found = fetchGlEntryPoints();
    engine.frameLimiter = 1;
    if (ext::wglSwapIntervalEXT) ext::wglSwapIntervalEXT(0); // never wait for the retrace
    engine.defaultFont = createFont(engine, kDefaultFace, kDefaultPoints);
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_GREATER | RS_OPAQUE);
    return found;
}

void setViewport(Engine &engine, uint32_t width, uint32_t height) {
    engine.width = width;
    engine.height = height;
    // Widening first avoids integer division: 1280 x 720 gives about 1.78, not 1.
    engine.aspect = static_cast<float>(static_cast<long double>(width) / height);
    engine.aspect2 = engine.aspect;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void clearEngine(Engine &, float red, float green, float blue, float alpha, float depth) {
    glClearColor(red, green, blue, alpha);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void swapEngine(Engine &engine) {
    if (engine.window) swapPlatformWindow(engine.window);
}

void setTextureUnits(Engine &, bool unit0, bool unit1, bool unit2, bool unit3) {
    const bool on[4] = {unit0, unit1, unit2, unit3};
    if (!ext::glActiveTextureARB) return;
    // Counting down leaves unit 0 active for later texture calls.
    for (int i = 3; i >= 0; --i) {
        ext::glActiveTextureARB(GL_TEXTURE0_ARB + i);
        if (on[i])
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
    }
}

void shutDownEngine(Engine &engine) {
    if (!engine.contextAlive) return;
    for (FontAtlas &font : engine.fonts) {
        if (font.texture) glDeleteTextures(1, &font.texture);
        font.texture = 0;
    }
    // stopVideoCapture closes the queue and joins the worker, so frames already queued are handled
    // before shutdown goes on.
    if (engine.videoCapture && engineCaptureHooks.stopVideo) engineCaptureHooks.stopVideo(engine);
    glFinish();
    releaseGlContext(engine.window);
    engine.contextAlive = 0;
}

TextureSlotTable *createTextureSlotTable(Engine &engine) {
    auto *table = new TextureSlotTable;
    for (uint32_t &name : table->names)
        name = TextureSlotTable::kEmpty;
    std::memset(table->loaded, 0, sizeof table->loaded);
    table->engine = &engine;
    return table;
}

// Without a table, `slot` itself is the GL name. With one it wraps at 65536, so 65537 binds entry
// 1. The chosen unit stays active.
void bindTextureSlot(const TextureSlotTable *table, int unit, uint32_t slot) {
    uint32_t name = slot;
    if (table) {
        uint32_t index = slot % 65536;
        // The table has 65535 entries: slot 65535 has no entry and binds as an empty slot would.
        name = index < TextureSlotTable::kSlots ? table->names[index] : TextureSlotTable::kEmpty;
    }
    if (ext::glActiveTextureARB) ext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, name);
}

// Unlike bindTextureSlot, this does not wrap: a slot past the end returns 0 and leaves the binding
// alone. It binds on whichever unit is active.
uint32_t bindOrCreateTextureSlot(TextureSlotTable &table, uint32_t slot) {
    // 65535 is past the last entry as well, not only the slots above it.
    if (slot >= TextureSlotTable::kSlots) return 0;
    if (table.names[slot] == TextureSlotTable::kEmpty) {
        glEnable(GL_TEXTURE_2D);
        GLuint name = 0;
        glGenTextures(1, &name);
        table.names[slot] = name;
        table.loaded[slot] = 0;
    }
    glBindTexture(GL_TEXTURE_2D, table.names[slot]);
    return table.names[slot];
}

// Needs the context still current, so call it before shutDownEngine.
void destroyTextureSlotTable(TextureSlotTable *table) {
    if (!table) return;
    for (uint32_t &name : table->names) {
        if (name != TextureSlotTable::kEmpty) glDeleteTextures(1, &name);
        name = TextureSlotTable::kEmpty;
    }
    delete table;
}

void setColourHsv(float hue, float saturation, float value, float alpha) {
    Vec4 c;
    // A hue outside 0..1 leaves the current GL colour as it was.
    if (hsvToColour(hue, saturation, value, alpha, c)) glColor4f(c.x, c.y, c.z, c.w);
}

void setColourHsv16(uint16_t hue, uint16_t saturation, uint16_t value, uint16_t alpha) {
    // 256 stands for 1.0 and 128 for 0.5; a hue of 257 exceeds 1 and sets no colour.
    const float k = 1.0f / 256;
    setColourHsv(hue * k, saturation * k, value * k, alpha * k);
}
