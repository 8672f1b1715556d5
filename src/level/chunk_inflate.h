// The chunks of a fourth/fifth-generation file are independent zlib streams: while the load's
// worker inflates the first one and builds the texture pages from it, a second thread inflates
// the chunks after it. Its results are taken in file order, so every verdict is the one the
// chunks read one after another give.
#pragma once

#include <cstdint>
#include <exception>
#include <thread>

#include "io/stream.h"
#include "level/loaders.h"

class ChunkInflation {
  public:
    // What the second thread does with a chunk: only check it, or keep its bytes.
    enum class Use : uint8_t { Check, Keep };

    // `secondThread`: whether start may run a thread at all (secondThreadFits).
    explicit ChunkInflation(bool secondThread) : secondThread_(secondThread) {}
    ChunkInflation(const ChunkInflation &) = delete;
    ChunkInflation &operator=(const ChunkInflation &) = delete;
    ~ChunkInflation();

    // Starts on the chunks that follow the one at the stream's position (which stays put), one
    // per entry of `uses`. `meanwhile` is what the caller's own chunk and pages may take from the
    // load's budget while the thread runs. A kept chunk's output is set aside from the budget
    // before the thread starts, and the thread inflates under a budget of exactly that; checked
    // chunks are inflated in a small window and take nothing. Chunks that cannot be taken so
    // (cut by the end of the file, a budget too small, no second thread)
    // are left out, with all after them, and read by `next` in their turn. Returns how many
    // were taken.
    int start(const Stream &stream, const Use *uses, int count, int64_t meanwhile);
    // What readChunk(stream, out, keep) gives for the chunk at the stream's position, and the
    // stream moved past it: the thread's result when it took the chunk (waiting for it, and
    // rethrowing what it could not allocate), else read here.
    ChunkResult next(Stream &stream, DynArray<uint8_t> &out, bool keep);

  private:
    static constexpr int kMaxChunks = 3;
    struct Job {
        Use use = Use::Check;
        int32_t at = 0; // the chunk's header in the file
        const uint8_t *input = nullptr;
        uint32_t inputSize = 0, bound = 0;
        int64_t reserved = 0; // set aside from the worker's budget for the kept output
        ChunkResult result;
        DynArray<uint8_t> out{0, 2048, 1};
    };
    void run();
    void wait();

    Job jobs_[kMaxChunks];
    bool secondThread_;
    int count_ = 0, taken_ = 0;
    std::thread thread_;
    std::exception_ptr failure_;
};

// What the worker takes from the budget while the second thread runs: chunk A's kept bytes, the
// pages built from them, and room for the page table.
constexpr int64_t pageWorkBudget(uint32_t pageBytes) { return 2 * (int64_t)pageBytes + (1 << 20); }

// True when a load of `level` may start a second thread: the level asks for two
// (Level::inflateOnTwoThreads) and the process's address space is not limited.
bool secondThreadFits(const Level &level);
