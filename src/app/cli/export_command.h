// The window-less glTF export: --export OUT.glb [--object ID] LEVEL.
#pragma once

// Parses the arguments from argv[at] (which is "--export") on, loads the level on this thread
// and writes the GLB. Returns the exit code: 0 written, 1 the level refused or unreadable, the
// object missing or the file not written (the reason on stderr), 2 bad usage.
int runExportCommand(int argc, char **argv, int at);
