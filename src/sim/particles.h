// The particle pool: 4096 records made once, linked into a free list and an active list. Nothing
// moves them between the lists yet, so only the two counts are observable.
#pragma once

#include <cstdint>
#include <memory>

#include "base/vec4.h"

struct Particle {
    Vec4 position;
    Vec4 velocity;
    Vec4 colour;
    int32_t life = 0;
    Particle *next = nullptr;
};

struct ParticlePool {
    static constexpr int32_t kCapacity = 4096;
    std::unique_ptr<Particle[]> storage;
    Particle *freeList = nullptr;
    Particle *activeList = nullptr;

    ParticlePool();
};

// Counts by walking the two lists.
void particleCounts(const ParticlePool &pool, int32_t &active, int32_t &free);
