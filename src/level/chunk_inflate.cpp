// The second inflating thread of a load.
#include "level/chunk_inflate.h"

#include <sys/resource.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "io/memory_budget.h"

bool secondThreadFits(const Level &level) {
    if (!level.inflateOnTwoThreads) return false;
    // A thread reserves address space of its own (its stack, its allocator's arena: some
    // 72 MiB, little of it ever used). Under a limit on the address space that would count
    // against what the load may take, so there one thread does everything.
    rlimit limit;
    return getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY;
}

namespace {

uint32_t u32At(const DynArray<uint8_t> &bytes, int64_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

} // namespace

ChunkInflation::~ChunkInflation() {
    wait();
    for (int i = taken_; i < count_; ++i)
        returnMemory(jobs_[i].reserved);
}

int ChunkInflation::start(const Stream &stream, const Use *uses, int count, int64_t meanwhile) {
    if (!stream.memory || count_ > 0 || !secondThread_) return 0;
    const DynArray<uint8_t> &file = *stream.memory;
    // Only chunks that lie whole in the file: a cut one is read the way readChunk reads it.
    auto whole = [&](int64_t at) {
        return at + 8 <= stream.size && at + 8 + u32At(file, at + 4) <= stream.size;
    };
    int64_t at = stream.position;
    if (!whole(at)) return 0;
    count = std::min(count, kMaxChunks);
    for (int i = 0; i < count; ++i) {
        at += 8 + (int64_t)u32At(file, at + 4);
        if (!whole(at)) break;
        Job &job = jobs_[i];
        job.use = uses[i];
        job.at = (int32_t)at;
        job.result.declaredSize = u32At(file, at);
        job.result.compressedSize = u32At(file, at + 4);
        job.result.inflated = job.result.compressedSize != 0;
        job.input = file.data() + at + 8;
        job.inputSize = job.result.compressedSize;
        // The output is bounded by what the bytes can honestly hold, as readChunk bounds it.
        job.bound = (uint32_t)std::min<uint64_t>(job.result.declaredSize,
                                                 (uint64_t)job.inputSize * kDeflateBestRatio + 1024);
        if (job.use == Use::Keep && job.result.inflated) {
            const int64_t reserve = (int64_t)job.bound + kChunkSlack;
            // A chunk that needs what the caller's own work may take is left to its turn, when
            // that work has given its memory back.
            if (job.bound == 0 || job.bound > kChunkCeiling || memoryBudgetLeft() < reserve + meanwhile ||
                !chargeMemory(reserve))
                break;
            job.reserved = reserve;
        }
        count_ = i + 1;
    }
    if (count_ == 0) return 0;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        for (int i = 0; i < count_; ++i)
            returnMemory(jobs_[i].reserved), jobs_[i].reserved = 0;
        count_ = 0;
    }
    return count_;
}

void ChunkInflation::run() {
    // The worker's budget is thread-local: this thread takes only what was set aside for it.
    int64_t reserved = 0;
    for (int i = 0; i < count_; ++i)
        reserved += jobs_[i].reserved;
    MemoryBudgetScope budget(reserved);
    try {
        for (int i = 0; i < count_; ++i) {
            Job &job = jobs_[i];
            if (!job.result.inflated) continue;
            if (job.use == Use::Keep) {
                job.result.result = inflateChunk(job.input, job.inputSize, job.bound, job.out, true);
            } else {
                // A small window written over again: the verdict of the whole chunk, none of its
                // memory.
                DynArray<uint8_t> window(0, 2048, 1);
                job.result.result = inflateChunk(job.input, job.inputSize, job.bound, window, false);
            }
        }
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void ChunkInflation::wait() {
    if (thread_.joinable()) thread_.join();
}

ChunkResult ChunkInflation::next(Stream &stream, DynArray<uint8_t> &out, bool keep) {
    if (taken_ == count_) return readChunk(stream, out, keep);
    wait();
    if (failure_) std::rethrow_exception(failure_);
    Job &job = jobs_[taken_++];
    if (stream.position != job.at || keep != (job.use == Use::Keep)) {
        // Not where the chunk was found: read whatever stands here.
        returnMemory(job.reserved);
        job.reserved = 0;
        return readChunk(stream, out, keep);
    }
    stream.skip(8 + (int64_t)job.result.compressedSize);
    ChunkResult result = job.result;
    if (keep) {
        // What was set aside for the output becomes what it really holds.
        releaseTable(out);
        out = std::move(job.out);
        returnMemory(job.reserved);
        job.reserved = 0;
        chargeMemory(chargedBytes(out));
    } else if (result.inflated) {
        // Read in its turn, the check would have asked the budget for room (the budget of that
        // turn, without what is set aside for the chunks after it): the same questions are
        // asked here, so that the level is judged as when its chunks are read one by one.
        int64_t left = memoryBudgetLeft();
        for (int i = taken_; i < count_ && left < INT64_MAX / 2; ++i)
            left += jobs_[i].reserved;
        const int64_t scratch = (int64_t)job.bound + kChunkSlack;
        if (left < kChunkSlack) {
            refuseMemory();
            result.tooBig = true;
            result.result = Z_MEM_ERROR;
        } else if (out.capacity() <= (int32_t)job.bound && left - kChunkSlack < scratch) {
            refuseMemory();
        }
    }
    return result;
}
