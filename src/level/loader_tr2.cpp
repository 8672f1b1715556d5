// Second- and third-generation loader (.TR2): two palettes, 8-bit and 16-bit pages. The two
// layouts differ in their rooms, in when meshes are parsed and where object textures lie.
#include "level/linking.h"
#include "level/load_progress.h"
#include "level/loaders.h"
#include "level/readers.h"

void loadTR2(Level &level, Stream &s, int generation) {
    bool second = generation == 2;
    s.read(level.palette, sizeof level.palette);
    s.read(level.palette16, sizeof level.palette16);
    reportProgress(level.progress, kLoadingTextures);
    uint32_t pages = s.value<uint32_t>();
    readPageBlock(s, level.texturePages8, pages);
    readPageBlock(s, level.texturePages16, pages);
    s.skip(4);
    if (second) reportProgress(level.progress, kLoadingRooms);
    readRooms(level, s, s.value<uint16_t>());
    readWords(s, level.floorData, s.value<uint32_t>());
    readMeshBlocks(level, s);
    if (!second) parseMeshes(level);
    reportProgress(level.progress, kLoadingAnimations);
    readAnimationBlocks(level, s);
    readMovablesAndStatics(level, s);
    if (second) readTextureRects(level, s);
    readSprites(level, s);
    skipCamerasSoundsAndBoxes(s, generation);
    readAnimatedTextures(level, s);
    if (!second) readTextureRects(level, s);
    reportProgress(level.progress, kLoadingItems);
    readItems(level, s);

    if (second) {
        parseMeshes(level);
        reportProgress(level.progress, kLinkingData);
    }
    linkItems(level);
    linkStaticMeshes(level);
    reportProgress(level.progress, kUploadingTextures);
}
