// The Level's lifecycle: resetLevel between loads, the statistics counts and the sky lookup.
#include "level/level.h"

#include <chrono>
#include <thread>

// Empties the level's tables ahead of a load, takes the counts behind the statistics line and
// finds the sky's movable. The reset lowers levelReady first and waits afterwards, so a reader
// that arrives during the wait sees 0 and lets go at once, and the count can drain. Both steps
// must stay ahead of the first clear, since a reader may still be walking the tables until then.
void resetLevel(Level &level) {
    level.levelReady.store(0);
    // Readers hold this count while they walk the tables (LevelReadGuard); nothing may be freed
    // under them.
    while (level.renderInProgress.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Raised only once no reader holds the tables, so the number cannot change within a ready
    // guard.
    ++level.loadSerial;
    level.texturePages8.clear();
    level.texturePages16.clear();
    level.rooms.clear();
    level.roomsTRC.clear();
    level.textureRects.clear();
    level.meshes.clear();
    level.meshData.clear();
    level.meshPointers.clear();
    level.meshLinks.clear();
    level.texturePages.clear();
    level.movables.clear();
    level.items.clear();
    level.frames.clear();
    level.meshTrees.clear();
    level.animations.clear();
    level.floorData.clear();
    level.spriteTextures.clear();
    level.spriteSequences.clear();
    level.stateChanges.clear();
    level.animDispatches.clear();
    level.animCommands.clear();
    level.keyframeOffsets.clear();
    level.animatedTextureCount = 0;
    level.texturePageCount = 0; // counts what the tables held; the statistics line reads it
    level.meshScratch.clear();
    level.source = LevelSource{};
    level.history = EditHistory{};
}

LevelCounts levelCounts(const Level &level) {
    LevelCounts c{};
    c.sectors = level.rooms.count() + level.roomsTRC.count();
    c.items = level.items.count();
    c.meshes = level.meshes.count();
    c.textureRects = level.textureRects.count();
    c.texturePages = level.texturePageCount;
    c.movables = level.movables.count();
    c.animations = level.animations.count();
    c.sprites = level.spriteTextures.count();
    c.meshLinks = level.meshLinks.count();
    return c;
}

// A result of 0 is ambiguous: a sky at index 0 and no sky at all look alike to the caller. In
// generation 3, object ids 12, 355, 355 give 1, the first match.
int32_t findSkyMovable(const Level &level) {
    uint32_t sky;
    switch (level.generation) {
    case 2: sky = 254; break;
    case 3: sky = 355; break;
    case 4: sky = 459; break;
    case 5: sky = 454; break;
    default: return 0;
    }
    for (int32_t i = 0; i < level.movables.count(); ++i)
        if (level.movables[i].objectId == sky) return i;
    return 0;
}
