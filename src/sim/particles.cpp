// The particle pool's records and counts.
#include "sim/particles.h"

ParticlePool::ParticlePool() : storage(new Particle[kCapacity]) {
    for (int32_t i = 0; i < kCapacity; ++i)
        storage[i].next = i + 1 < kCapacity ? &storage[i + 1] : nullptr;
    freeList = &storage[0];
}

void particleCounts(const ParticlePool &pool, int32_t &active, int32_t &free) {
    active = free = 0;
    // Bounded walks: a list can never hold more than the pool made.
    for (const Particle *p = pool.activeList; p && active <= ParticlePool::kCapacity; p = p->next)
        ++active;
    for (const Particle *p = pool.freeList; p && free <= ParticlePool::kCapacity; p = p->next)
        ++free;
}
