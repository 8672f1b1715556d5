// Fifth-generation loader (.TRC): zlib texture chunks, uncompressed level data and "XELA" rooms
// with float vertices in layers and faces with effect words.
#include <algorithm>
#include <cstring>

#include "level/chunk_inflate.h"
#include "level/linking.h"
#include "level/load_progress.h"
#include "level/loaders.h"
#include "level/readers.h"

namespace {

void readTrcRooms(Level &level, Stream &s) {
    uint32_t count = s.value<uint32_t>();
    // A room takes at least its header: a count that cannot fit is cut before anything is
    // allocated.
    int32_t n = s.memory ? fittingCount(s, count, kRoomTRCHeaderSize) : 0;
    if (!sizeForRecords(s, level.roomsTRC, n)) return;
    int64_t placeholderBudget = s.size;
    int32_t read = 0;
    // Every room the data holds is read; the tables after the rooms follow the last one read.
    while (read < n && !s.atEnd()) {
        bool sizeCorrected = false;
        readRoomTRC(s, level.roomsTRC[read], read == n - 1, placeholderBudget, sizeCorrected);
        ++read;
    }
    sizeExactly(level.roomsTRC, read);
}

} // namespace

void loadTR5(Level &level, Stream &s) {
    for (int i = 0; i < 3; ++i)
        s.value<uint16_t>(); // room, object and bump-map page counts
    reportProgress(level.progress, kLoadingTextures);
    DynArray<uint8_t> pages(0, 2048, 1);
    const uint32_t pageCount = peekPageCount(s);
    const uint32_t pageBytes = pageCount * (uint32_t)kPage32Bytes;
    // The 16-bit pages and the bump maps (chunks B and C) are checked, their verdict unused, on
    // a second thread while this one inflates chunk A and builds the pages.
    ChunkInflation after(secondThreadFits(level));
    const ChunkInflation::Use uses[] = {ChunkInflation::Use::Check, ChunkInflation::Use::Check};
    const int onSecondThread = after.start(s, uses, 2, pageWorkBudget(pageBytes));
    readChunk(s, pages, true, pageBytes); // a chunk that does not inflate is not acted upon
    buildPagesFromChunk(level, pages, pageCount, onSecondThread == 2);
    for (int i = 0; i < 2; ++i)
        after.next(s, pages, false);
    releaseTable(pages);
    s.skip(32);
    s.skip(12);
    reportProgress(level.progress, kLoadingRooms);
    readTrcRooms(level, s);
    readWords(s, level.floorData, s.value<uint32_t>());
    reportProgress(level.progress, kLoadingMeshes);
    readMeshBlocks(level, s);
    reportProgress(level.progress, kLoadingAnimations);
    readAnimationBlocks(level, s);
    readMovablesAndStatics(level, s);
    s.skip(4);
    readSprites(level, s);
    skipCamerasSoundsAndBoxes(s, 5);
    readAnimatedTextures(level, s);
    s.skip(5);
    readTextureRects(level, s);
    reportProgress(level.progress, kLoadingItems);
    readItems(level, s);

    parseMeshes(level);
    reportProgress(level.progress, kLinkingData);
    linkItems(level);
    linkStaticMeshes(level);
    reportProgress(level.progress, kUploadingTextures);
}
