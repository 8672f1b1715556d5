// Fixed views of levelgen's large level (150 rooms of 6 x 6 sectors, 13 to a row, 4 sectors
// apart), shared by the benchmarks that draw it. A yaw of 225 looks towards +x and +z, into
// the level from its first corner; 45 looks back towards the origin.
#pragma once

struct LargeLevelView {
    const char *name;
    float x, y, z, yaw, pitch;
};

inline constexpr LargeLevelView kLargeLevelViews[] = {
    {"corner room, along the diagonal", 3 * 1024, -1024, 3 * 1024, 225, -10},
    {"middle, yaw 0", 26 * 1024, -1024, 26 * 1024, 0, -5},
    {"middle, yaw 90", 26 * 1024, -1024, 26 * 1024, 90, -5},
    {"middle, yaw 180", 26 * 1024, -1024, 26 * 1024, 180, -5},
    {"middle, yaw 270", 26 * 1024, -1024, 26 * 1024, 270, -5},
    {"middle, straight up", 26 * 1024, -1024, 26 * 1024, 0, 90},
    {"far corner room, looking back", 52 * 1024, -1024, 42 * 1024, 45, -10},
    {"outside, over the level", -8000, -12000, -8000, 225, -30},
};
