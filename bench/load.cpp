// Load time of a large .TR4 level against the time zlib alone takes to inflate its chunks, and
// the peak memory of a load against the chunks' uncompressed size.
//   bench_load [LEVEL.tr4]      (without a level, a large one is written to /tmp first)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/load_driver.h"
#include "levelgen/levelgen.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads one figure from the kernel's status text for this process. `field` must include its colon:
// for "VmRSS:" n is 6, so n + 1 steps over the colon's following tab, and atol stops at the unit
// after the digits. A field that is not there gives 0.
long statusKb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

std::vector<uint8_t> readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `size` is the inflated length, `packed` the length stored in the file, and `at` the offset of
// the packed bytes, just past the chunk's 8-byte header.
struct Chunk {
    uint32_t size, packed;
    size_t at;
};

// The four chunks after the three page counts.
std::vector<Chunk> chunks(const std::vector<uint8_t> &file) {
    std::vector<Chunk> out;
    // Offset 10 is the 4-byte version followed by three 16-bit page counts. With 100 packed bytes
    // in the first chunk, its data starts at 18 and the next header is read at 118.
    size_t at = 10;
    for (int i = 0; i < 4 && at + 8 <= file.size(); ++i) {
        Chunk c;
        std::memcpy(&c.size, file.data() + at, 4);
        std::memcpy(&c.packed, file.data() + at + 4, 4);
        c.at = at + 8;
        out.push_back(c);
        at += 8 + c.packed;
    }
    return out;
}

double inflateSeconds(const std::vector<uint8_t> &file, const std::vector<Chunk> &list) {
    auto start = Clock::now();
    for (const Chunk &c : list) {
        // A new zero-filled buffer for each chunk lies inside the timed span, so allocation counts
        // towards the inflate time.
        std::vector<uint8_t> out(c.size);
        // uncompress takes the buffer's capacity in `got` and overwrites it with the length
        // produced.
        uLongf got = c.size;
        uncompress(out.data(), &got, file.data() + c.at, c.packed);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The clock stops before the outcome is looked at. A failed load ends the whole process with
// status 1, so callers get a time only for a level that loaded.
double loadSeconds(Level &level, const std::string &path) {
    auto start = Clock::now();
    LoadOutcome outcome = runFormatCheck(level, ByteString(path.c_str()));
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (!outcome.loaded) {
        std::fprintf(stderr, "not loaded: %s\n", outcome.message ? outcome.message : "?");
        std::exit(1);
    }
    return s;
}

// Run in a fresh process so that the high-water mark belongs to one load.
int peakOnly(const char *path) {
    // Taken before the Level exists, so the parent can subtract what the process occupies anyway.
    long before = statusKb("VmRSS:");
    auto level = std::make_unique<Level>();
    loadSeconds(*level, path);
    // The parent parses these two numbers from the pipe, so their order and format must match its
    // fscanf.
    std::printf("%ld %ld\n", before, statusKb("VmHWM:"));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return peakOnly(argv[2]);
    std::string path = argc > 1 ? argv[1] : "/tmp/vantolex_bench_large.tr4";
    if (argc <= 1) {
        auto t0 = Clock::now();
        levelgen::writeLevelFile(path, levelgen::largeLevel(64, 150, 400, 2000), levelgen::Format::TR4);
        std::printf("wrote %s in %.2f s\n", path.c_str(),
                    std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::vector<uint8_t> file = readAll(path);
    std::vector<Chunk> list = chunks(file);
    uint64_t uncompressed = 0;
    for (const Chunk &c : list)
        uncompressed += c.size;

    const int runs = 7;
    double bestLoad = 1e9, bestInflate = 1e9, sumLoad = 0, sumInflate = 0;
    std::vector<double> loads;
    auto level = std::make_unique<Level>();
    loadSeconds(*level, path); // warm the page cache
    for (int i = 0; i < runs; ++i) {
        // The zlib pass goes first: a load right after the warm-up found the memory the
        // allocator kept mapped from it and took almost no page faults (4 against some 8000),
        // a third faster than any other run; after a zlib pass the allocator has given that
        // memory back, so every load maps its memory afresh, as a program's first load does.
        double z = inflateSeconds(file, list);
        long faults = minorFaults();
        double l = loadSeconds(*level, path);
        faults = minorFaults() - faults;
        std::printf("run %d: load %.1f ms (%ld page faults), zlib %.1f ms\n", i + 1, l * 1e3, faults,
                    z * 1e3);
        bestLoad = std::min(bestLoad, l), bestInflate = std::min(bestInflate, z);
        sumLoad += l, sumInflate += z;
        loads.push_back(l);
    }
    std::sort(loads.begin(), loads.end());
    // The same loads with the second thread off: what the two threads gain.
    double sumOneThread = 0;
    level->inflateOnTwoThreads = false;
    for (int i = 0; i < runs; ++i) {
        inflateSeconds(file, list);
        sumOneThread += loadSeconds(*level, path);
    }
    level->inflateOnTwoThreads = true;
    std::printf("file %.1f MiB, chunks %.1f MiB uncompressed (A %.1f, B %.1f, C %.1f, D %.1f)\n",
                file.size() / 1048576.0, uncompressed / 1048576.0, list[0].size / 1048576.0,
                list[1].size / 1048576.0, list[2].size / 1048576.0, list[3].size / 1048576.0);
    std::printf("rooms %d, meshes %d, items %d, pages %d\n", level->rooms.count(), level->meshes.count(),
                level->items.count(), level->texturePageCount);
    std::printf("load    best %.1f ms, median %.1f ms, mean %.1f ms\n", bestLoad * 1e3, loads[runs / 2] * 1e3,
                sumLoad / runs * 1e3);
    std::printf("load on one thread: mean %.1f ms\n", sumOneThread / runs * 1e3);
    std::printf("inflate best %.1f ms, mean %.1f ms (zlib alone, the same four chunks)\n", bestInflate * 1e3,
                sumInflate / runs * 1e3);
    std::printf("ratio   %.2f (best), %.2f (mean); goal <= 0.55\n", bestLoad / bestInflate,
                sumLoad / sumInflate);

    std::string command = std::string("'") + argv[0] + "' --peak '" + path + "'";
    FILE *child = popen(command.c_str(), "r");
    long before = 0, peak = 0;
    if (child && std::fscanf(child, "%ld %ld", &before, &peak) == 2) {
        double used = (peak - before) / 1024.0;
        std::printf(
            "peak    %.1f MiB resident during the load (%.1f MiB before it), %.2f x the uncompressed chunks; "
            "goal <= 1.6\n",
            used, before / 1024.0, used * 1048576.0 / (double)uncompressed);
    }
    if (child) pclose(child);
    return 0;
}
