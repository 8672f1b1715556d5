// The window-less commands: --info prints a summary of a loaded level, --dump the whole model.
#pragma once

// Loads `levelPath` through the format check and the load driver on this thread and prints
// one JSON object on stdout. Returns the process exit code: 0 loaded, 1 refused or unreadable
// (the load driver's message on stderr).
int runInfoCommand(const char *levelPath, bool dump);
