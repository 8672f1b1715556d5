// Fuzzes walking: the first byte picks the extension, the next four the level's size, then the
// level file; every byte after it is one frame's keys. A few hundred world steps (control, the
// character's step, the follow camera, the animation ticks, the edit session) run on whatever
// loaded, with the floor-data lines the debug text would show.
#include <cstdint>
#include <cstring>

#include "base/camera.h"
#include "base/key_codes.h"
#include "level/level.h"
#include "level/load_driver.h"
#include "sim/character_control.h"
#include "sim/floor_data.h"
#include "sim/sim_state.h"
#include "sim/world_step.h"

namespace {

constexpr int kFrames = 300;
// Bits of a key byte and the virtual keys they hold.
constexpr int kKeys[8] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_LSHIFT, VK_MENU, VK_CONTROL, VK_END};

void ignoreLine(void *, float, float, const char *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 5 || size > (1u << 22)) return 0;
    static const char *const kNames[] = {"FUZZ.PHD", "FUZZ.TUB", "FUZZ.TR2", "FUZZ.TR4", "FUZZ.TRC"};
    static Level *level = new Level();
    uint32_t levelSize = 0;
    std::memcpy(&levelSize, data + 1, 4);
    const size_t available = size - 5;
    if (levelSize > available) levelSize = (uint32_t)available;
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)levelSize);
    if (levelSize) std::memcpy(buffer.data(), data + 5, levelSize);
    runLoadDriverOnBuffer(*level, buffer, ByteString(kNames[data[0] % 5]));
    if (!level->levelReady.load()) return 0;

    const uint8_t *keyBytes = data + 5 + levelSize;
    const size_t keyCount = size - 5 - levelSize;
    Camera camera;
    camera.targetPosition = camera.position = make(1024, -1024, 1024);
    SimState sim;
    uint8_t keys[256];
    for (int frame = 0; frame < kFrames; ++frame) {
        std::memset(keys, 0, sizeof keys);
        const uint8_t bits = keyCount ? keyBytes[frame % keyCount] : 0;
        for (int b = 0; b < 8; ++b)
            if (bits & (1 << b)) keys[kKeys[b]] = 0x80;
        WorldInput input;
        input.keys = keys;
        // The top bits of a frame's byte leave walk mode for the edit session and turn its
        // selection, so both halves of the step run.
        input.turnSelection = (bits & 0xC0) == 0xC0;
        if (frame % 50 == 49) sim.walkMode = (bits & 0x40) ? 0.0f : 1.0f;
        stepWorld(*level, sim, camera, input);
        listFloorData(*level, sim.characterFloorIndex, ignoreLine, nullptr);
        camera.position = camera.targetPosition;
        camera.yaw = camera.targetYaw;
        if (frame == kFrames / 2 && keyCount > 1 && (keyBytes[1] & 1)) placeCharacterAtCamera(*level, camera);
    }
    return 0;
}
