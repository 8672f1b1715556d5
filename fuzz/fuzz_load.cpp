// Fuzzes the load driver: the first byte picks the extension the file is read under, the rest
// is the file itself, loaded from memory through the loader of its version word.
#include <cstdint>
#include <cstring>

#include "level/level.h"
#include "level/load_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    static const char *const kNames[] = {"FUZZ.PHD", "FUZZ.TUB", "FUZZ.TR2", "FUZZ.TR4", "FUZZ.TRC"};
    // One Level for the whole run, as in the program: every load empties it first.
    static Level *level = new Level();
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)(size - 1));
    if (size > 1) std::memcpy(buffer.data(), data + 1, size - 1);
    runLoadDriverOnBuffer(*level, buffer, ByteString(kNames[data[0] % 5]));
    return 0;
}
