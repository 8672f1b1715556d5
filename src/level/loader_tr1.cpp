// First-generation loader (.PHD and .TUB): 8-bit palettized pages; the two layouts differ only
// in where the palette lies.
#include "level/linking.h"
#include "level/load_progress.h"
#include "level/loaders.h"
#include "level/readers.h"

// Tables are read strictly in file order, each count just ahead of its data, so no read can move;
// linking follows once everything is in memory.
void loadTR1(Level &level, Stream &s, bool addOnLayout) {
    reportProgress(level.progress, kLoadingTextures);
    readPageBlock(s, level.texturePages8, s.value<uint32_t>());
    s.skip(4);
    reportProgress(level.progress, kLoadingRooms);
    readRooms(level, s, s.value<uint16_t>());
    readWords(s, level.floorData, s.value<uint32_t>());
    readMeshBlocks(level, s);
    reportProgress(level.progress, kLoadingAnimations);
    readAnimationBlocks(level, s);
    readMovablesAndStatics(level, s);
    readTextureRects(level, s);
    readSprites(level, s);
    // Exactly one of the two palette reads runs; a wrong choice would shift every table after this
    // point.
    if (addOnLayout) s.read(level.palette, sizeof level.palette);
    // Passing 1 selects 20-byte boxes and 12-byte zones: ten boxes skip 200 bytes, then 120 after
    // the overlaps.
    skipCamerasSoundsAndBoxes(s, 1);
    readAnimatedTextures(level, s);
    reportProgress(level.progress, kLoadingItems);
    readItems(level, s);
    s.skip(8192); // light map
    if (!addOnLayout) s.read(level.palette, sizeof level.palette);

    parseMeshes(level);
    linkItems(level);
    linkStaticMeshes(level);
    reportProgress(level.progress, kUploadingTextures);
}
