// The Engine: owner of the window's GL context and viewport, the view camera, fonts, frame
// timing and the engine's own key snapshots; and the TextureSlotTable of GL names by slot.
#pragma once

#include "base/camera.h"
#include "engine/font.h"

#include <cstdint>
#include <vector>

struct PlatformWindow;
struct Engine;

// The capture module fills these in; null means "not available" and the keys do nothing.
struct EngineCaptureHooks {
    void (*toggleVideo)(Engine &engine, int framesPerSecond) = nullptr; // F9, F10
    void (*screenshot)(Engine &engine) = nullptr;                       // F11
    void (*videoFrame)(Engine &engine) = nullptr;                       // end of frame
    void (*stopVideo)(Engine &engine) = nullptr;                        // shut down
};
extern EngineCaptureHooks engineCaptureHooks;

struct Engine {
    uint8_t ownTextures[65536] = {}; // 1 for GL texture names the engine created (fonts)
    PlatformWindow *window = nullptr;
    uint32_t width = 0, height = 0; // viewport in pixels
    float aspect = 1.0f;
    uint8_t contextAlive = 0;
    float time = 0; // seconds, taken at each begin-frame
    float framesPerSecond = 0;
    float frameTime = 0; // seconds of the last frame, never 0 once measured
    Camera camera;
    float aspect2 = 1.0f; // second copy, always set with `aspect`
    std::vector<FontAtlas> fonts;
    PreparedFont preparedFont; // the default font, rasterised while the window is made
    int64_t frameStartCount = 0;
    uint8_t frameLimiter = 0;
    PlatformWindow *owner = nullptr;
    int32_t defaultFont = -1;
    uint8_t profilerOverlay = 0;  // F2
    void *videoCapture = nullptr; // running capture, null when none
    uint8_t presentFrame = 1;     // 0: the frame was not drawn, so it is not swapped
};

// Creates the GL context on `owner`, fetches the entry points, sets the initial GL state and
// the default font. False when an entry point is missing (the context then stays for shutDown).
bool initialiseEngine(Engine &engine, PlatformWindow *owner, uint32_t width, uint32_t height);
// Starts the work of initialiseEngine that needs no GL (the default font's file and glyphs) on
// another thread: called before the window is made, it is done by the time the context is.
void prepareEngine(Engine &engine);
void setViewport(Engine &engine, uint32_t width, uint32_t height);
void clearEngine(Engine &engine, float red, float green, float blue, float alpha, float depth);
void swapEngine(Engine &engine);
// GL_TEXTURE_2D on or off per texture unit 0..3; unit 0 is left active.
void setTextureUnits(Engine &engine, bool unit0, bool unit1, bool unit2, bool unit3);
void shutDownEngine(Engine &engine);

struct TextureSlotTable {
    static constexpr uint32_t kSlots = 65535;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
    uint32_t names[kSlots];
    uint8_t loaded[kSlots]; // cleared when a name is generated, set when an image is uploaded
    Engine *engine;
};

TextureSlotTable *createTextureSlotTable(Engine &engine);
// Binds the slot's name on `unit` (the slot number itself when `table` is null).
void bindTextureSlot(const TextureSlotTable *table, int unit, uint32_t slot);
// Binds the slot's name, generating one first for an empty slot; 0 for a slot out of the table.
uint32_t bindOrCreateTextureSlot(TextureSlotTable &table, uint32_t slot);
void destroyTextureSlotTable(TextureSlotTable *table);

// Current GL colour from hue, saturation and value (each 0..1); the integer form scales by
// 1/256 first. Nothing is set for a hue outside 0..1.
void setColourHsv(float hue, float saturation, float value, float alpha);
void setColourHsv16(uint16_t hue, uint16_t saturation, uint16_t value, uint16_t alpha);
