// The window-less commands: --info prints a summary of a loaded level, --dump the whole model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Level;

// The table counts --info prints, in its order and under its names (the gallery shows them too).
struct LevelCount {
    const char *name;
    int64_t value;
};
std::vector<LevelCount> infoCounts(const Level &level);

// Loads `levelPath` through the format check and the load driver on this thread, for a command
// that runs without a window (not into the window's Level). Null when it is refused or cannot be
// read, after the load driver's message went to stderr.
std::unique_ptr<Level> loadLevelForCommand(const char *levelPath);

// Loads `levelPath` through the format check and the load driver on this thread and prints
// one JSON object on stdout. Returns the process exit code: 0 loaded, 1 refused or unreadable
// (the load driver's message on stderr).
int runInfoCommand(const char *levelPath, bool dump);
