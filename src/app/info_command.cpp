// --info and --dump (placeholder until the load driver lands).
#include "app/info_command.h"

#include <cstdio>

int runInfoCommand(const char *levelPath, bool) {
    std::fprintf(stderr, "cannot load %s yet\n", levelPath);
    return 1;
}
