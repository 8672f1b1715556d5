// Peak memory and time of `vantolex --info` and `--dump` (and --snapshot when a display is set) on
// hostile files at realistic sizes, against the bound of 64 MiB + 16 x the file's size (at most 1 GiB).
//   bench_memory [VANTOLEX]     (default: the vantolex beside this program)
// Exits 1 when an --info or --dump run goes over its bound. A window under Xvfb with llvmpipe takes
// about 140 MiB before any level (the tiny level's row shows it), so --snapshot is over the bound
// of small files by that much.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/memory_budget.h"
#include "levelgen/levelgen.h"

namespace {

using levelgen::Hostile;

struct Run {
    int exitCode = -1;
    long peakKb = 0;
    double seconds = 0;
};

// Runs `args` as a child with its output discarded; its peak resident memory comes from wait4.
Run runChild(const std::vector<std::string> &args) {
    Run run;
    std::fflush(stdout); // the child must not print what this process still buffers
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peakKb = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

std::string besideMe(const char *name) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    self[n] = 0;
    std::string path(self);
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

struct Mode {
    const char *column;
    std::vector<std::string> options; // before the level's path
    bool bounded; // false: --snapshot, whose window alone can take more than a small file's bound
};

struct Case {
    const char *name;
    bool hostile; // false: the tiny level, what the program takes for any level
    Hostile kind;
    uint32_t scale;
};

// The sizes at which these files were found to take 0.4 to 4 GB.
const Case kCases[] = {
    {"tiny level", false, Hostile::ZeroPages, 0},
    {"zero-page bomb", true, Hostile::ZeroPages, 8000},       // 2 MB, 2 GB of zeros in chunk A
    {"empty chunk B", true, Hostile::EmptyChunkB, 32767},     // 4 KB claiming 32767 pages
    {"empty rooms", true, Hostile::EmptyRooms, 65534},        // 2.9 MB
    {"mesh pointers", true, Hostile::MeshPointers, 5000000},  // 20 MB
    {"small trc rooms", true, Hostile::SmallTrcRooms, 76000}, // 21.6 MB
};

} // namespace

int main(int argc, char **argv) {
    std::string vantolex = argc > 1 ? argv[1] : besideMe("vantolex");
    if (access(vantolex.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_memory: no vantolex at %s (pass its path)\n", vantolex.c_str());
        return 2;
    }
    char pattern[] = "/tmp/vx_bench_memory_XXXXXX";
    const char *dir = mkdtemp(pattern);
    if (!dir) return 2;
    bool snapshots = std::getenv("DISPLAY") != nullptr;

    std::vector<Mode> modes = {{"info", {"--info"}, true}, {"dump", {"--dump"}, true}};
    if (snapshots) modes.push_back({"snap", {"--snapshot", std::string(dir) + "/shot.bmp"}, false});
    std::printf("%-16s %10s %10s", "file", "size KB", "bound KB");
    for (const Mode &mode : modes)
        std::printf(" %10s %7s", (std::string(mode.column) + " KB").c_str(),
                    (std::string(mode.column) + " s").c_str());
    std::printf("  result\n");
    int status = 0;
    for (const Case &c : kCases) {
        std::vector<uint8_t> bytes = c.hostile
                                         ? levelgen::writeHostile(c.kind, c.scale)
                                         : levelgen::writeLevel(levelgen::tinyLevel(), levelgen::Format::TR4);
        std::string path = std::string(dir) + "/" + (c.hostile ? levelgen::hostileName(c.kind) : "tiny") +
                           (c.hostile ? levelgen::extensionFor(levelgen::hostileFormat(c.kind)) : ".tr4");
        if (!levelgen::writeFile(path, bytes)) return 2;
        long boundKb = (long)(loadMemoryLimit((int64_t)bytes.size()) / 1024);
        std::printf("%-16s %10zu %10ld", c.name, bytes.size() / 1024, boundKb);
        std::string result; // what --info made of the file, then what differed in another mode
        const char *infoOutcome = nullptr;
        for (const Mode &mode : modes) {
            std::vector<std::string> args = {vantolex};
            args.insert(args.end(), mode.options.begin(), mode.options.end());
            args.push_back(path);
            Run run = runChild(args);
            std::printf(" %10ld %7.2f", run.peakKb, run.seconds);
            bool over = run.peakKb > boundKb;
            if (mode.bounded && (over || run.exitCode > 1)) status = 1;
            const char *outcome = run.exitCode == 0 ? "loaded" : run.exitCode == 1 ? "refused" : "FAILED";
            if (!infoOutcome)
                result = infoOutcome = outcome;
            else if (std::strcmp(outcome, infoOutcome) != 0)
                result += std::string(", ") + mode.column + " " + outcome;
            if (over) result += std::string(", ") + mode.column + " OVER THE BOUND";
        }
        std::printf("  %s\n", result.c_str());
        std::fflush(stdout);
        std::remove(path.c_str());
    }
    std::remove((std::string(dir) + "/shot.bmp").c_str());
    rmdir(dir);
    return status;
}
