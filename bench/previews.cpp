// Previews without a display: wall time of `vantolex --thumbnail` from process start to its exit
// with the picture written (the large levelgen level and the demo level, 256 x 256), and of
// `vantolex --gallery` over the demo folder per level. Medians of several runs, with DISPLAY and
// WAYLAND_DISPLAY taken away so the off-screen driver is what is measured; the load average is
// printed beside them, as the machine may be shared.
//   bench_previews [RUNS]      (the program is the vantolex beside this benchmark)
#include "bench_support.h"
#include "levelgen/levelgen.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using bench::Clock;

std::string besideThisProgram(const char *name) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Runs the program with `args` and no display; seconds until it has exited, or -1 on failure.
double timedRun(const std::string &program, const std::vector<std::string> &args) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = bench::seconds(start, Clock::now());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double loadAverage() {
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

bool fileExists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// The median of `runs` runs, printed against its goal; false when a run failed.
bool measure(const char *what, const std::string &program, const std::vector<std::string> &args,
             const std::string &written, int runs, double divisor, double goal) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        unlink(written.c_str());
        const double t = timedRun(program, args);
        if (t < 0 || !fileExists(written)) {
            std::fprintf(stderr, "bench_previews: %s failed\n", what);
            return false;
        }
        times.push_back(t / divisor);
    }
    const double m = median(times);
    std::printf("%-44s median %.3f s (min %.3f, max %.3f), goal <= %.2f s: %s   load %.2f\n", what, m,
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                goal, m <= goal ? "met" : "MISSED", loadAverage());
    return true;
}
} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string program = besideThisProgram("vantolex");
    char folder[] = "/tmp/vx_bench_previews_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder, demos = dir + "/demo", large = dir + "/large.tr4";
    mkdir(demos.c_str(), 0755);
    if (!levelgen::writeDemo(demos)) return 1;
    levelgen::writeLevelFile(large, levelgen::largeLevel(), levelgen::Format::TR4);
    const std::string thumb = dir + "/thumb.png";

    bool ok = measure("--thumbnail large level 256x256", program, {"--thumbnail", large, thumb, "256"}, thumb,
                      runs, 1, 0.8);
    ok = measure("--thumbnail demo.tr4 256x256", program, {"--thumbnail", demos + "/demo.tr4", thumb, "256"},
                 thumb, runs, 1, 0.4) &&
         ok;
    const double levels = static_cast<double>(levelgen::demoFiles().size());
    const std::string page = dir + "/gallery/index.html";
    ok = measure("--gallery demo folder, per level", program, {"--gallery", demos, dir + "/gallery"}, page,
                 runs, levels, 0.25) &&
         ok;
    std::string remove = "rm -rf '" + dir + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "bench_previews: %s was left\n", dir.c_str());
    return ok ? 0 : 1;
}
