// Crafted files that ask for far more memory than they take: each is loaded in a child process
// whose address space is limited, so a breach fails the test instead of the machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "io/memory_budget.h"
#include "level/load_job.h"
#include "level/loaders.h"
#include "load_fixtures.h"

// Sanitizer builds reserve terabytes of shadow memory up front, so no address-space limit can
// tell a load's allocations apart from theirs: these tests only run in the plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VX_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VX_NO_ADDRESS_LIMIT 1
#endif
#endif

using namespace loadtest;
using levelgen::Hostile;

namespace {

constexpr int64_t kMiB = 1 << 20;

long statusKb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

// How a load in the child ended (its exit code).
enum Ending { Loaded = 0, TooBig = 1, OutOfMemory = 2, OtherRefusal = 3, OverPeak = 4 };

// The load of a child started by loadInChild, in a process of its own; returns its Ending.
int childLoad(const std::string &path, int64_t headroom, int64_t peak, bool throughJob) {
    if (headroom >= 0) {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = (rlim_t)(statusKb("VmSize:") * 1024 + headroom);
        setrlimit(RLIMIT_AS, &limit);
    }
    // A child's high-water mark starts at what it had before the load.
    int64_t before = statusKb("VmRSS:");
    auto level = newLevel();
    LoadOutcome outcome;
    if (throughJob) {
        LoadJob job;
        job.level = level.get();
        job.openPath = path.c_str();
        job.run();
        if (job.done.load() != 1 || level->loadInProgress.load() != 0) return OtherRefusal;
        outcome = job.outcome;
    } else {
        outcome = runFormatCheck(*level, ByteString(path.c_str()));
    }
    int64_t grown = (statusKb("VmHWM:") - before) * 1024;
    if (outcome.message == kOutOfMemory) return OutOfMemory;
    if (grown > peak) {
        std::fprintf(stderr, "resident memory grew by %lld bytes, more than %lld\n", (long long)grown,
                     (long long)peak);
        return OverPeak;
    }
    return outcome.loaded ? Loaded : outcome.message == kLevelTooBig ? TooBig : OtherRefusal;
}

// Loads `path` in a child whose address space may grow by `headroom` bytes beyond what it has
// (without limit when it is negative);
// the child also checks that its resident memory grew by at most `peak`. With `throughJob` the
// load runs in the load worker's body (on the child's own thread: a new thread's stack would not
// fit the limit). -1 when the child crashed.
// The child is this test program started afresh on the test below: a process forked from one
// that ran other tests first would inherit their threads' malloc arenas, address space already
// mapped that a load could fill without meeting the limit.
int loadInChild(const std::string &path, int64_t headroom, int64_t peak, bool throughJob = false) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VX_LOAD_CHILD", path.c_str(), 1);
        setenv("VX_LOAD_CHILD_HEADROOM", std::to_string(headroom).c_str(), 1);
        setenv("VX_LOAD_CHILD_PEAK", std::to_string(peak).c_str(), 1);
        setenv("VX_LOAD_CHILD_JOB", throughJob ? "1" : "0", 1);
        int quiet = open("/dev/null", O_WRONLY); // the child's test banner; its stderr stays
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        execl("/proc/self/exe", "unit_tests", "--gtest_also_run_disabled_tests",
              "--gtest_filter=MemoryBound.DISABLED_ChildLoad", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct MemoryCase {
    const char *name;
    Hostile kind;
    uint32_t scale;
    Ending ending;
};

// Small versions of the files that took 0.4 to 4 GB before their sizes were charged: each would
// still take several times its bound if the guard it tests were gone.
const MemoryCase kCases[] = {
    // 1000 pages of zeros in 250 KB: the pages the atlas can hold do not fit the file's budget.
    {"zeroPageBomb", Hostile::ZeroPages, 1000, TooBig},
    {"emptyChunkBClaimsPages", Hostile::EmptyChunkB, 32767, Loaded},
    {"emptyRooms", Hostile::EmptyRooms, 65534, Loaded},
    // A Mesh record per pointer: 60 times the 4 bytes of each.
    {"meshPointers", Hostile::MeshPointers, 1000000, TooBig},
    {"smallTrcRooms", Hostile::SmallTrcRooms, 40000, Loaded},
};

void PrintTo(const MemoryCase &c, std::ostream *out) { *out << c.name; }

class MemoryBound : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryBound, LoadStaysWithinTheFilesBound) {
#ifdef VX_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "address-space limits mean nothing under a sanitizer";
#else
    const MemoryCase &c = GetParam();
    std::vector<uint8_t> bytes = levelgen::writeHostile(c.kind, c.scale);
    std::string path =
        writeTemp(std::string(c.name) + levelgen::extensionFor(levelgen::hostileFormat(c.kind)), bytes);
    int64_t bound = loadMemoryLimit((int64_t)bytes.size());
    EXPECT_EQ(loadInChild(path, bound, bound), c.ending) << bytes.size() << " bytes, bound " << bound;
#endif
}

// Without a limit on the address space a load inflates on two threads (under one, a thread's own
// reservations would count against the load): its resident memory keeps the same bound.
TEST_P(MemoryBound, TwoThreadLoadStaysWithinTheFilesBound) {
#ifdef VX_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "a sanitizer's shadow memory counts as resident";
#else
    const MemoryCase &c = GetParam();
    std::vector<uint8_t> bytes = levelgen::writeHostile(c.kind, c.scale);
    std::string path =
        writeTemp(std::string(c.name) + levelgen::extensionFor(levelgen::hostileFormat(c.kind)), bytes);
    int64_t bound = loadMemoryLimit((int64_t)bytes.size());
    EXPECT_EQ(loadInChild(path, -1, bound), c.ending) << bytes.size() << " bytes, bound " << bound;
#endif
}

INSTANTIATE_TEST_SUITE_P(Hostile, MemoryBound, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MemoryCase> &info) {
                             return std::string(info.param.name);
                         });

// Not a test of its own: the body of loadInChild's child, which names it.
TEST(MemoryBound, DISABLED_ChildLoad) {
    const char *path = std::getenv("VX_LOAD_CHILD");
    if (!path) GTEST_SKIP() << "run by loadInChild only";
    const char *headroom = std::getenv("VX_LOAD_CHILD_HEADROOM"), *peak = std::getenv("VX_LOAD_CHILD_PEAK"),
               *job = std::getenv("VX_LOAD_CHILD_JOB");
    if (!headroom || !peak || !job) _exit(OtherRefusal);
    std::fflush(nullptr);
    _exit(childLoad(path, std::atoll(headroom), std::atoll(peak), std::strcmp(job, "1") == 0));
}

TEST(MemoryBound, RunningOutOfMemoryRefusesTheLevel) {
#ifdef VX_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "address-space limits mean nothing under a sanitizer";
#else
    // The level fits its budget but not the 8 MiB the child may take: the failed allocation is
    // caught at the worker's edge and the level refused, instead of ending the program.
    std::string path = writeTemp("outOfMemory.trc", levelgen::writeHostile(Hostile::SmallTrcRooms, 40000));
    EXPECT_EQ(loadInChild(path, 8 * kMiB, INT64_MAX), OutOfMemory);
    EXPECT_EQ(loadInChild(path, 8 * kMiB, INT64_MAX, true), OutOfMemory);
#endif
}

TEST(MemoryBudget, ChargesReturnsAndRefuses) {
    EXPECT_TRUE(chargeMemory(INT64_MAX / 2)); // no budget: tests of single readers
    MemoryBudgetScope budget(1000);
    EXPECT_TRUE(chargeMemory(600));
    EXPECT_FALSE(chargeMemory(600));
    EXPECT_TRUE(memoryBudgetExceeded());
    returnMemory(600);
    returnMemory(600); // never more than was taken
    EXPECT_EQ(memoryBudgetLeft(), 1000);
    DynArray<int32_t> table(0, 64, 1);
    EXPECT_TRUE(sizeExactly(table, 10));
    EXPECT_EQ(table.capacity(), 11);
    EXPECT_EQ(memoryBudgetLeft(), 1000 - 11 * 4 - kBlockOverhead);
    EXPECT_FALSE(sizeExactly(table, 1000));
    EXPECT_EQ(table.count(), 10); // unchanged
    releaseTable(table);
    EXPECT_EQ(memoryBudgetLeft(), 1000);
}

} // namespace
