// Format check and load driver: which generation a file is, from its first four bytes and its
// extension, and the steps that empty the Level, run its loader and derive the linked data.
#pragma once

#include <cstdint>
#include <string>

#include "base/dynarray.h"
#include "level/level.h"

extern const char kUnknownFileType[];

// The loader a version word and an upper-cased path select, in the order the driver tests them.
enum class LevelLayout { None, TRC, TR4, TR3, TR2, TR1AddOn, TR1Offset0, TR1 };
LevelLayout detectLayout(uint32_t version, const ByteString &upperPath);
int generationOf(LevelLayout layout);

// True when the upper-cased path ends with `extension` (".TUB", ".TR4", ".TRC").
bool pathEndsWith(const ByteString &upperPath, const char *extension);

// How a load ended. `message` is null after a successful load; otherwise the text the user was
// shown (a refusal), or for a refusal without a text of its own, a short reason for the
// command line.
struct LoadOutcome {
    bool loaded = false;     // levelReady was set
    bool recognised = false; // the format check accepted the file and ran the driver
    const char *message = nullptr;
};

// The load driver: empties the Level, reads the file at `path` (a plain file or an
// "archive|member", opened as given), runs the loader its version word and extension select
// and derives the linked data. `upperPath` is the upper-cased copy used for the extension tests.
LoadOutcome runLoadDriver(Level &level, const ByteString &path, const ByteString &upperPath);

// The same on a buffer already in memory (the fuzzers and tests use it).
LoadOutcome runLoadDriverOnBuffer(Level &level, DynArray<uint8_t> &buffer, const ByteString &upperPath);

// The format check (the body of the load worker without the shell flags): opens `path` as a plain
// file, judges its version word and the extension, empties the Level and runs the driver. On an
// unreadable or unknown file it shows kUnknownFileType for 500 frames.
LoadOutcome runFormatCheck(Level &level, const ByteString &path);

// What the format check makes of a path before anything is emptied: whether it can be read at
// all, and which loader its first bytes and extension select.
struct LevelFileCheck {
    bool readable = false;
    std::string reason; // why it cannot be read (strerror text and the like)
    LevelLayout layout = LevelLayout::None;
};
LevelFileCheck checkLevelFile(const ByteString &path);
// "Cannot open PATH: REASON".
std::string cannotOpenMessage(const std::string &path, const std::string &reason);
