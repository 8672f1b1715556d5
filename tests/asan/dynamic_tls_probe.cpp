// Places a loaded library's thread-local block 16 bytes into a page, then exits so that the
// leak check at exit runs over it.
//
// GCC 12's ASan runtime takes the 16 bytes in front of such a block for the block header an
// old glibc wrote, and the allocator's chunk header that really lies there names a range that
// is not mapped. The leak check then dies scanning it ("Tracer caught signal 11"), after
// everything else in the process passed. Where malloc puts the block depends on every earlier
// allocation, so a GL test hit it on one machine and not on another; here it is made to happen.
// The ASan runs turn the runtime's interception of __tls_get_addr off, and this must exit 0.
//
// Usage: dynamic_tls_probe LIBRARY
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using BlockAddress = char *(*)();

constexpr int kMostAllocations = 4096;
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kWhereTheHeaderWasLookedFor = 16;

// Global, so what is kept here is reachable and not reported as a leak.
void *gKept[kMostAllocations];

// Makes `count` allocations of the block's size class, then the block; returns its page offset.
std::uintptr_t allocateThenTouch(int count, BlockAddress blockAddress) {
    for (int i = 0; i < count; ++i)
        gKept[i] = std::malloc(40);
    return reinterpret_cast<std::uintptr_t>(blockAddress()) % kPage;
}

// The page offset the block gets after `count` allocations, tried in a child so that this
// process's heap stays as it was. Nothing here allocates between tries.
bool offsetAfter(int count, BlockAddress blockAddress, std::uintptr_t &offset) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::uintptr_t childOffset = allocateThenTouch(count, blockAddress);
        ssize_t written = write(pipeEnds[1], &childOffset, sizeof childOffset);
        _exit(written == sizeof childOffset ? 0 : 1); // no exit-time checks in the child
    }
    close(pipeEnds[1]);
    bool readAll = read(pipeEnds[0], &offset, sizeof offset) == sizeof offset;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return readAll && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dynamic_tls_probe LIBRARY\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW);
    auto blockAddress =
        library ? reinterpret_cast<BlockAddress>(dlsym(library, "vxProbeBlockAddress")) : nullptr;
    if (!blockAddress) {
        std::fprintf(stderr, "dynamic_tls_probe: cannot load %s\n", argv[1]);
        return 2;
    }
    for (int count = 0; count < kMostAllocations; ++count) {
        std::uintptr_t offset = 0;
        if (!offsetAfter(count, blockAddress, offset)) {
            std::fprintf(stderr, "dynamic_tls_probe: a try in a child failed\n");
            return 1;
        }
        if (offset != kWhereTheHeaderWasLookedFor) continue;
        if (allocateThenTouch(count, blockAddress) != kWhereTheHeaderWasLookedFor) {
            std::fprintf(stderr, "dynamic_tls_probe: the block did not land where the child saw it\n");
            return 1;
        }
        std::printf("block 16 bytes into a page after %d allocations\n", count);
        return 0; // the leak check at exit is the test
    }
    std::fprintf(stderr, "dynamic_tls_probe: no count of allocations put the block there\n");
    return 1;
}
