// The trigger test over one sector's floor functions.
#include "sim/floor_triggers.h"

#include "level/level.h"
#include "sim/floor_data.h"

namespace {
constexpr uint16_t kEndFlag = 0x8000;
// A hostile list without end flags stops after this many functions, like the read-out's rows.
constexpr int kMostFunctions = 64;
} // namespace

bool floorListHasTrigger(const Level &level, uint32_t index) {
    if (index == 0) return false;
    const uint32_t count = (uint32_t)level.floorData.count();
    const bool laterFunctions = level.generation >= 3;
    uint32_t at = index;
    for (int n = 0; n < kMostFunctions && at < count; ++n) {
        const uint16_t w = floorWord(level, at++);
        const int f = w & 0x1F;
        if (f == 4) return true;
        if (f == 1 || f == 2 || f == 3) ++at;
        // Corner functions carry a word only where the later generations know them.
        else if (laterFunctions && f >= 7 && f <= 18)
            ++at;
        if (w & kEndFlag) return false;
    }
    return false;
}
