// The window-less commands: --info prints a summary of a loaded level, --dump the whole model.
#pragma once

#include <cstdint>
#include <vector>

struct Level;

// The table counts --info prints, in its order and under its names (the gallery shows them too).
struct LevelCount {
    const char *name;
    int64_t value;
};
std::vector<LevelCount> infoCounts(const Level &level);

// Loads `levelPath` through the format check and the load driver on this thread and prints
// one JSON object on stdout. Returns the process exit code: 0 loaded, 1 refused or unreadable
// (the load driver's message on stderr).
int runInfoCommand(const char *levelPath, bool dump);
