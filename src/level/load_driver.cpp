// Format check and load driver. The check opens the path as given (Linux paths are
// case-sensitive); only the extension tests look at the upper-cased copy.
#include "level/load_driver.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "io/files.h"
#include "io/memory_budget.h"
#include "io/stream.h"
#include "level/linking.h"
#include "level/load_progress.h"
#include "level/loaders.h"

const char kUnknownFileType[] =
    "Unknown File type - must be a non encrypted .PHD  .TUB  .TR2  .TR4  or  .TRC file!";

bool pathEndsWith(const ByteString &upperPath, const char *extension) {
    int32_t n = (int32_t)std::strlen(extension);
    return upperPath.count() >= n &&
           std::memcmp(upperPath.data() + upperPath.count() - n, extension, (size_t)n) == 0;
}

LevelLayout detectLayout(uint32_t version, const ByteString &upperPath) {
    if (version == kVersionTR4 && pathEndsWith(upperPath, ".TRC")) return LevelLayout::TRC;
    if (version == kVersionTR4 && pathEndsWith(upperPath, ".TR4")) return LevelLayout::TR4;
    if (version == kVersionTR3 || version == kVersionTR3Alike) return LevelLayout::TR3;
    if (version == kVersionTR2) return LevelLayout::TR2;
    if (version == kVersionTR1 && pathEndsWith(upperPath, ".TUB")) return LevelLayout::TR1AddOn;
    if (version == kVersionTR1Offset0) return LevelLayout::TR1Offset0;
    if (version == kVersionTR1) return LevelLayout::TR1;
    return LevelLayout::None;
}

int generationOf(LevelLayout layout) {
    switch (layout) {
    case LevelLayout::TRC: return 5;
    case LevelLayout::TR4: return 4;
    case LevelLayout::TR3: return 3;
    case LevelLayout::TR2: return 2;
    case LevelLayout::TR1AddOn:
    case LevelLayout::TR1Offset0:
    case LevelLayout::TR1: return 1;
    case LevelLayout::None: break;
    }
    return 0;
}

namespace {

void beginLoad(Level &level) {
    level.levelReady.store(0);
    level.loadInProgress.store(1);
    resetLevel(level);
}

// A level that would take more memory than its file's size allows, or that ran out of memory:
// emptied and not marked ready, with a message that says why.
LoadOutcome refuse(Level &level, const char *reason) {
    resetLevel(level);
    level.loadInProgress.store(0);
    reportProgress(level.progress, reason);
    LoadOutcome outcome;
    outcome.recognised = true;
    outcome.message = reason;
    return outcome;
}

// A level that loads keeps its file's bytes (taken over, or copied when the caller keeps them):
// a save splices its edits into them.
LoadOutcome loadFromBuffer(Level &level, DynArray<uint8_t> &buffer, const ByteString &upperPath,
                           bool takeBuffer) {
    LoadOutcome outcome;
    Stream s(buffer);
    level.version = 0;
    s.get(level.version);
    LevelLayout layout = detectLayout(level.version, upperPath);
    if (layout == LevelLayout::None) {
        // Only reachable when the file changed after the check (or from the fuzzers): nothing
        // was loaded, so the level is not marked ready.
        level.loadInProgress.store(0);
        outcome.message = kUnknownFileType;
        return outcome;
    }
    outcome.recognised = true;
    level.generation = generationOf(layout);
    switch (layout) {
    case LevelLayout::TRC:
        loadTR5(level, s);
        level.textureIndexMask = 0x3FFF;
        break;
    case LevelLayout::TR4:
        if (!loadTR4(level, s, &outcome.message)) {
            level.levelReady.store(0);
            level.loadInProgress.store(0);
            return outcome;
        }
        level.textureIndexMask = 0x7FFF;
        break;
    case LevelLayout::TR3:
    case LevelLayout::TR2:
        loadTR2(level, s, level.generation);
        level.textureIndexMask = 0x7FFF;
        break;
    case LevelLayout::TR1Offset0:
        s.seek(0); // the 38 is read again, as the page count
        [[fallthrough]];
    case LevelLayout::TR1AddOn:
    case LevelLayout::TR1:
        loadTR1(level, s, layout == LevelLayout::TR1AddOn);
        convertPages8To16(level);
        level.textureIndexMask = 0x7FFF;
        break;
    case LevelLayout::None: break;
    }
    if (level.generation < 4) buildPages32(level);
    level.texturePageCount = level.texturePages.count();
    releaseTable(level.texturePages16);
    releaseTable(level.texturePages8);
    mapAtlasCoordinates(level);
    flagAlternateRooms(level);
    buildKeyframes(level);
    linkMovableBounds(level);
    markAnimatedTextures(level);
    buildPaletteColours(level);
    // A table the budget refused is missing or cut: the level is not shown at all.
    if (memoryBudgetExceeded()) return refuse(level, kLevelTooBig);
    if (takeBuffer)
        level.source.bytes = std::move(buffer);
    else
        level.source.bytes = buffer;
    level.source.upperPath = upperPath;
    level.loadInProgress.store(0);
    level.levelReady.store(1);
    outcome.loaded = true;
    return outcome;
}

// Every load runs under a memory budget from its file's size, and no allocation failure leaves
// here: the level is refused and the program goes on.
template <typename Load> LoadOutcome guardedLoad(Level &level, int64_t fileBytes, Load load) {
    try {
        MemoryBudgetScope budget(loadMemoryBudget(fileBytes));
        return load();
    } catch (const std::bad_alloc &) {
        return refuse(level, kOutOfMemory);
    } catch (const std::length_error &) {
        return refuse(level, kOutOfMemory);
    }
}

} // namespace

LoadOutcome runLoadDriver(Level &level, const ByteString &path, const ByteString &upperPath) {
    beginLoad(level);
    // An archive member is judged by the size of the archive it comes from.
    return guardedLoad(level, fileSizeOf(path), [&] {
        DynArray<uint8_t> buffer(0, 2048, 1);
        Stream file;
        loadFile(file, path, buffer);
        if (memoryBudgetExceeded()) return refuse(level, kLevelTooBig);
        return loadFromBuffer(level, buffer, upperPath, true);
    });
}

LoadOutcome runLoadDriverOnBuffer(Level &level, DynArray<uint8_t> &buffer, const ByteString &upperPath) {
    beginLoad(level);
    return guardedLoad(level, buffer.count(),
                       [&] { return loadFromBuffer(level, buffer, upperPath, false); });
}

LevelFileCheck checkLevelFile(const ByteString &path) {
    LevelFileCheck check;
    uint8_t head[8] = {};
    int32_t got = readFileHead(path, head, sizeof head, check.reason);
    if (got < 0) return check;
    check.readable = true;
    uint32_t version = 0;
    std::memcpy(&version, head, sizeof version); // a shorter file leaves zeros: refused below
    check.layout = got >= 4 ? detectLayout(version, toUpper(path)) : LevelLayout::None;
    return check;
}

std::string cannotOpenMessage(const std::string &path, const std::string &reason) {
    return "Cannot open " + path + ": " + reason;
}

LoadOutcome runFormatCheck(Level &level, const ByteString &path) {
    // The status line keeps the pointer: storage that never moves. One check runs at a time
    // (the load job's rule).
    static char cannotOpen[4608];
    LevelFileCheck check = checkLevelFile(path);
    if (!check.readable) {
        std::snprintf(cannotOpen, sizeof cannotOpen, "%s",
                      cannotOpenMessage(std::string(path.view()), check.reason).c_str());
        reportProgress(level.progress, cannotOpen, 500);
        LoadOutcome refused;
        refused.message = cannotOpen;
        return refused;
    }
    if (check.layout == LevelLayout::None) {
        reportProgress(level.progress, kUnknownFileType, 500);
        LoadOutcome refused;
        refused.message = kUnknownFileType;
        return refused;
    }
    if (level.progress) level.progress->accepted.store(1);
    // The previous level goes in the driver, once the file has been judged a level.
    return runLoadDriver(level, path, toUpper(path));
}
