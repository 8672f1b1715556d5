// Fuzzes walking: the first byte picks the extension, the next four the level's size, then the
// level file; every byte after it is one frame's keys. A few hundred frames of control, the
// character's step, the follow camera and the animation ticks run on whatever loaded.
#include <cstdint>
#include <cstring>

#include "level/level.h"
#include "level/load_driver.h"
#include "sim/animation.h"
#include "sim/camera.h"
#include "sim/character_control.h"
#include "sim/collision.h"
#include "sim/floor_data.h"
#include "sim/follow_camera.h"

namespace {

constexpr int kFrames = 300;
// Bits of a key byte and the virtual keys they hold.
constexpr int kKeys[8] = {0x26, 0x28, 0x25, 0x27,
                          0xA0, 0x12, 0x11, 0x23}; // Up Down Left Right Shift Alt Ctrl End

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
    uint8_t keys[256];
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint32_t floorIndex = stepCharacter(*level);
        listFloorData(*level, floorIndex, ignoreLine, nullptr);
        followCamera(*level, camera);
        camera.position = camera.targetPosition;
        camera.yaw = camera.targetYaw;
        for (int32_t i = 0; i < level->items.count(); ++i)
            advanceItemAnimation(*level, i);
        std::memset(keys, 0, sizeof keys);
        const uint8_t bits = keyCount ? keyBytes[frame % keyCount] : 0;
        for (int b = 0; b < 8; ++b)
            if (bits & (1 << b)) keys[kKeys[b]] = 0x80;
        controlCharacter(*level, keys);
        if (frame == kFrames / 2 && keyCount > 1 && (keyBytes[1] & 1)) placeCharacterAtCamera(*level, camera);
    }
    return 0;
}
