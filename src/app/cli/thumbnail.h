// --thumbnail IN OUT SIZE: the freedesktop thumbnailer's command, a SIZE x SIZE PNG of the level
// seen from the overview camera, with no display needed.
#pragma once

// Parses the three arguments after argv[first] ("--thumbnail") and runs the command. Returns the
// exit code: 0 with OUT written, 1 when IN gives no picture (OUT is then not touched) or the
// work took longer than its time limit, 2 on bad usage.
int runThumbnailCommand(int argc, char **argv, int first, bool verbose);
