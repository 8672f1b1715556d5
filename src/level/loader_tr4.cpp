// Fourth-generation loader (.TR4): zlib chunks of texture pages and level data. Encrypted and
// hub files are refused by the way their chunks fail to inflate; nothing is ever decrypted.
#include "io/memory_budget.h"
#include "level/chunk_inflate.h"
#include "level/linking.h"
#include "level/load_progress.h"
#include "level/loaders.h"
#include "level/readers.h"

namespace {

bool refuse(Level &level, const char *reason, bool shown, const char **refusal) {
    resetLevel(level);
    if (shown) reportProgress(level.progress, reason);
    if (refusal) *refusal = reason;
    return false;
}

void readLevelData(Level &level, Stream &s) {
    s.skip(4);
    reportProgress(level.progress, kLoadingRooms);
    readRooms(level, s, s.value<uint16_t>());
    readWords(s, level.floorData, s.value<uint32_t>());
    readMeshBlocks(level, s);
    parseMeshes(level);
    reportProgress(level.progress, kLoadingAnimations);
    readAnimationBlocks(level, s);
    readMovablesAndStatics(level, s);
    s.skip(3);
    readSprites(level, s);
    skipCamerasSoundsAndBoxes(s, 4);
    readAnimatedTextures(level, s);
    s.skip(4);
    readTextureRects(level, s);
    reportProgress(level.progress, kLoadingItems);
    readItems(level, s);
}

} // namespace

bool loadTR4(Level &level, Stream &s, const char **refusal) {
    for (int i = 0; i < 3; ++i)
        s.value<uint16_t>(); // room, object and bump-map page counts
    reportProgress(level.progress, kLoadingTextures);

    DynArray<uint8_t> pages(0, 2048, 1);
    const uint32_t pageCount = peekPageCount(s);
    const uint32_t pageBytes = pageCount * (uint32_t)kPage32Bytes;
    // Chunks B and C are only checked and chunk D is kept: a second thread inflates them while
    // this one inflates chunk A and builds the pages (meanwhile A's bytes and the pages).
    ChunkInflation after(secondThreadFits(level));
    using Use = ChunkInflation::Use;
    const Use uses[] = {Use::Check, Use::Check, Use::Keep};
    const int onSecondThread = after.start(s, uses, 3, pageWorkBudget(pageBytes));

    ChunkResult a = readChunk(s, pages, true, pageBytes);
    if (a.tooBig) return refuse(level, kLevelTooBig, true, refusal);
    if (a.inflated && a.result != 0) return refuse(level, kTr4Encrypted, true, refusal);
    // The pages are built first, so that chunks B and C, when read here, can be checked in the
    // storage chunk A leaves behind.
    buildPagesFromChunk(level, pages, pageCount, onSecondThread >= 2);
    {
        ChunkResult b = after.next(s, pages, false); // only its size is used
        if (b.inflated && b.result != 0) return refuse(level, kTr4PagesBroken, false, refusal);
        ChunkResult c = after.next(s, pages, false);
        if (c.inflated && c.result != 0) return refuse(level, kTr4Hub, true, refusal);
        releaseTable(pages);
    }
    if (memoryBudgetExceeded()) return refuse(level, kLevelTooBig, true, refusal);

    DynArray<uint8_t> data(0, 2048, 1);
    const int32_t levelDataAt = s.position;
    ChunkResult d = after.next(s, data, true);
    if (d.tooBig) return refuse(level, kLevelTooBig, true, refusal);
    if (!d.inflated || d.result != 0) return refuse(level, kTr4DataBroken, false, refusal);
    Stream levelData(data);
    readLevelData(level, levelData);
    // The chunk's bytes must be the ones a save inflates again: a chunk cut by the end of the
    // file is not.
    level.source.levelDataAt = s.truncated ? -1 : levelDataAt;
    if (memoryBudgetExceeded()) return refuse(level, kLevelTooBig, true, refusal);

    linkItems(level);
    linkStaticMeshes(level);
    reportProgress(level.progress, kUploadingTextures);
    return true;
}
