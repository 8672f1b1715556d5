// What the floor-data tests share: a level holding only floor data, and its debug lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/level.h"
#include "sim/floor_data.h"

namespace floortest {

// Floor data after the word at index 0, which means "no floor functions".
inline std::unique_ptr<Level> withFloorData(int generation, const std::vector<uint16_t> &words) {
    auto level = std::make_unique<Level>();
    level->generation = generation;
    level->floorData.append(0);
    for (uint16_t w : words)
        level->floorData.append(w);
    return level;
}

// The debug lines listFloorData hands out for the list at `index`.
inline std::vector<std::string> lines(const Level &level, uint32_t index) {
    std::vector<std::string> out;
    listFloorData(
        level, index,
        [](void *context, float, float, const char *text) {
            static_cast<std::vector<std::string> *>(context)->push_back(text);
        },
        &out);
    return out;
}

} // namespace floortest
