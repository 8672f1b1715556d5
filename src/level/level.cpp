// The Level's lifecycle: construction of the particle pool, resetLevel between loads, the
// statistics counts and the sky lookup.
#include "level/level.h"

#include <chrono>
#include <thread>

ParticlePool::ParticlePool() {
    storage = new Particle[kCapacity];
    for (int32_t i = 0; i < kCapacity; ++i)
        storage[i].next = i + 1 < kCapacity ? &storage[i + 1] : nullptr;
    freeList = &storage[0];
}

ParticlePool::~ParticlePool() { delete[] storage; }

void particleCounts(const ParticlePool &pool, int32_t &active, int32_t &free) {
    active = free = 0;
    // Bounded walks: a list can never hold more than the pool made.
    for (const Particle *p = pool.activeList; p && active <= ParticlePool::kCapacity; p = p->next)
        ++active;
    for (const Particle *p = pool.freeList; p && free <= ParticlePool::kCapacity; p = p->next)
        ++free;
}

void resetLevel(Level &level) {
    level.levelReady.store(0);
    // Readers hold this count while they walk the tables (LevelReadGuard); nothing may be freed
    // under them.
    while (level.renderInProgress.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    particleCounts(level.particles, c.particlesActive, c.particlesFree);
    return c;
}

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
