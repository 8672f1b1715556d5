// The memory a load may take. Every allocation whose size a file decides is charged to a budget
// derived from the file's size, so no file can make the program take more than its size allows.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/dynarray.h"

// Peak resident memory a load of a file of `fileBytes` may reach, the program included:
// 64 MiB + 16 x the size, never above 1 GiB.
int64_t loadMemoryLimit(int64_t fileBytes);
// The part of it that allocations sized by the file may take: the rest is for the program itself
// and the file's own bytes. 0 or less for a file too big to load.
int64_t loadMemoryBudget(int64_t fileBytes);

// What one heap block costs beyond its bytes (allocator header, array cookie).
constexpr int64_t kBlockOverhead = 32;

// Installs a budget for the allocations of the calling thread until the scope ends; scopes nest
// (the inner one wins). Without a scope every charge succeeds: single readers run in tests and
// fuzzers over small buffers.
class MemoryBudgetScope {
  public:
    explicit MemoryBudgetScope(int64_t bytes);
    ~MemoryBudgetScope();
    MemoryBudgetScope(const MemoryBudgetScope &) = delete;
    MemoryBudgetScope &operator=(const MemoryBudgetScope &) = delete;

    int64_t left = 0;      // bytes the budget still has
    int64_t granted = 0;   // bytes it started with
    bool exceeded = false; // a charge was refused
  private:
    MemoryBudgetScope *outer_ = nullptr;
};

// Takes `bytes` from the thread's budget. False, and the budget marked exceeded, when they do not
// fit: the caller then allocates nothing.
bool chargeMemory(int64_t bytes);
// Gives back what a freed block was charged.
void returnMemory(int64_t bytes);
// Marks the thread's budget exceeded: something was asked for that no budget could hold.
void refuseMemory();
// True when a charge of the thread's budget was refused since its scope began.
bool memoryBudgetExceeded();
// Bytes left (INT64_MAX without a budget).
int64_t memoryBudgetLeft();

// What `table`'s storage was charged (0 when it holds none).
template <typename T> int64_t chargedBytes(const DynArray<T> &table) {
    return table.capacity() > 0 ? (int64_t)table.capacity() * (int64_t)sizeof(T) + kBlockOverhead : 0;
}

// Sizes `table` to `n` elements, keeping the first ones, without the slack of a growth step: the
// storage is reallocated to n + 1 elements when it is too small, charged to the budget. An empty
// table allocates nothing. False, with the table unchanged, when the budget refuses.
template <typename T> bool sizeExactly(DynArray<T> &table, int64_t n, bool forOverwrite = false) {
    if (n < 0) n = 0;
    if (n < table.capacity() || (n == 0 && table.capacity() == 0)) {
        if (table.capacity() > 0) table.setCount((int32_t)n);
        return true;
    }
    if (n >= INT32_MAX - 1 || !chargeMemory((n + 1) * (int64_t)sizeof(T) + kBlockOverhead)) {
        refuseMemory();
        return false;
    }
    DynArray<T> fresh(0, 1, 1); // a step of 1 reallocates to exactly n + 1
    int32_t kept = table.count() < n ? table.count() : (int32_t)n;
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>) {
        if (forOverwrite) {
            fresh.setCountForOverwrite((int32_t)n);
            if (kept > 0)
                std::memcpy(static_cast<void *>(fresh.data()), table.data(), (size_t)kept * sizeof(T));
            kept = 0;
        } else {
            fresh.setCount((int32_t)n);
        }
    } else {
        fresh.setCount((int32_t)n);
    }
    for (int32_t i = 0; i < kept; ++i)
        fresh[i] = std::move(table[i]);
    returnMemory(chargedBytes(table));
    table = std::move(fresh); // the table keeps its own growth step
    return true;
}

// sizeExactly for a table the caller then writes whole: new storage is not zero-filled.
template <typename T> bool sizeExactlyForOverwrite(DynArray<T> &table, int64_t n) {
    return sizeExactly(table, n, true);
}

// Empties `table` and gives its storage back.
template <typename T> void releaseTable(DynArray<T> &table) {
    returnMemory(chargedBytes(table));
    table.clear();
}
