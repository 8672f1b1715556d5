// Saving the level with its edits: `--save OUT LEVEL` without a window, and the window's
// Left Ctrl + S, which writes NAME_edited.EXT beside the original (never over it).
#pragma once

#include <string>

struct Level;

// Loads `levelPath` and writes it to `outPath` (byte for byte: nothing is edited). Returns the
// process exit code: 0 written, 1 the level refused or unreadable or OUT not writable, 2 when
// OUT names the level (or the archive) it reads.
int runSaveCommand(const char *outPath, const char *levelPath);

// Where the window saves the level loaded from `levelPath`: NAME_edited.EXT in its folder, or
// in the working directory when the level is an archive member or its folder cannot be
// written; the first free name of NAME_edited.EXT, NAME_edited_1.EXT, ... Empty when none is
// free.
std::string editedFilePath(const std::string &levelPath);

// Left Ctrl + S: writes the shown level with its edits (loaded from `levelPath`) through a
// temporary file renamed into place. A file changed on disk since the load is only named the
// first time; pressed again, the level as it was loaded, with the edits, is written. Returns
// the status line's text (static storage, kept until the next call).
const char *saveShownLevel(Level &level, const std::string &levelPath);
