// The per-thread load budget: one scope per load, installed by the load driver on its worker.
#include "io/memory_budget.h"

namespace {
// The budget belongs to the load running on this thread, not to a stream: the record readers
// are reached through many streams (views of rooms, chunks), all of them on the worker.
thread_local MemoryBudgetScope *t_budget = nullptr;

constexpr int64_t kMiB = 1 << 20;
} // namespace

int64_t loadMemoryLimit(int64_t fileBytes) {
    if (fileBytes < 0) fileBytes = 0;
    int64_t limit = 64 * kMiB + 16 * fileBytes;
    return limit < 1024 * kMiB ? limit : 1024 * kMiB;
}

int64_t loadMemoryBudget(int64_t fileBytes) {
    if (fileBytes < 0) fileBytes = 0;
    // The program itself takes about 11 MiB; the file's bytes are held through the whole load
    // (twice for an archive member); the allocator keeps some freed memory.
    return loadMemoryLimit(fileBytes) - 16 * kMiB - 2 * fileBytes;
}

MemoryBudgetScope::MemoryBudgetScope(int64_t bytes)
    : left(bytes > 0 ? bytes : 0), granted(left), outer_(t_budget) {
    t_budget = this;
}

MemoryBudgetScope::~MemoryBudgetScope() { t_budget = outer_; }

bool chargeMemory(int64_t bytes) {
    MemoryBudgetScope *b = t_budget;
    if (!b || bytes <= 0) return true;
    if (bytes > b->left) {
        b->exceeded = true;
        return false;
    }
    b->left -= bytes;
    return true;
}

void returnMemory(int64_t bytes) {
    MemoryBudgetScope *b = t_budget;
    if (!b || bytes <= 0) return;
    // Storage made before the scope began was never charged: never give back more than was taken.
    b->left = bytes < b->granted - b->left ? b->left + bytes : b->granted;
}

void refuseMemory() {
    if (t_budget) t_budget->exceeded = true;
}

bool memoryBudgetExceeded() { return t_budget && t_budget->exceeded; }

int64_t memoryBudgetLeft() { return t_budget ? t_budget->left : INT64_MAX; }
