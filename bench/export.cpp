// glTF export of a large .TR4 level against its load: the build of the model, the GLB write,
// the file's size against the level's uncompressed chunks, and the peak memory of an export.
//   bench_export [LEVEL...]     (without a level, the large levelgen level is written to /tmp first)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <tiny_gltf.h>

#include "app/gltf_export.h"
#include "level/level.h"
#include "level/load_driver.h"
#include "levelgen/levelgen.h"
#include "render/view_state.h"

#include "bench_support.h"

namespace {

// `field` needs its colon: a line reads "VmHWM:", a tab, padding, the number and "kB", so n + 1
// steps over the tab, and atol skips the padding and stops before the unit. A field that is not
// found gives 0.
long statusKb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

// Loads into the caller's `level`, which measure() reuses from run to run. A refused file ends the
// process with status 1, so callers only ever get the time of a load that succeeded.
double loadSeconds(Level &level, const std::string &path) {
    const auto start = bench::Clock::now();
    const LoadOutcome outcome = runFormatCheck(level, ByteString(path.c_str()));
    if (!outcome.loaded) {
        std::fprintf(stderr, "%s not loaded: %s\n", path.c_str(), outcome.message ? outcome.message : "?");
        std::exit(1);
    }
    return bench::seconds(start, bench::Clock::now());
}

// What the export has to carry: every room and mesh vertex and face as the level holds them
// in memory, and the texture pages as 32-bit texels.
double geometryAndPagesBytes(const Level &level) {
    // A page is 256 x 256 texels of 4 bytes, 262144 bytes, so 8 pages count as 2 MiB.
    double bytes = level.texturePages.count() * 256.0 * 256 * 4;
    for (const Room &room : level.rooms)
        bytes += room.geometry.vertices.count() * 12.0 + room.geometry.faces.count() * 12.0;
    for (const RoomTRC &room : level.roomsTRC)
        for (const RoomLayer &layer : room.layers)
            bytes += layer.vertices.count() * 16.0 + layer.faces.count() * 12.0;
    // A mesh of 8 vertices and 6 faces, textured and coloured together, counts 8 x 6 + 6 x 12 =
    // 120 bytes.
    for (const Mesh &mesh : level.meshes)
        bytes +=
            mesh.vertices.count() * 6.0 + (mesh.texturedFaces.count() + mesh.colouredFaces.count()) * 12.0;
    return bytes;
}

// In a fresh process, so that the high-water mark belongs to one load and one export.
int peakOnly(const char *path) {
    auto level = std::make_unique<Level>();
    loadSeconds(*level, path);
    // Read before the model exists: VmHWM never falls, so the second reading below is at least
    // this one and covers level and model held together. measure() parses the two numbers from
    // stdout, so nothing may be printed there ahead of them.
    const long loaded = statusKb("VmHWM:");
    tinygltf::Model model;
    GltfExportStats stats;
    buildLevelModel(*level, ViewState{}, model, stats);
    std::string error;
    writeGlb(model, "/tmp/vantolex_bench_export_peak.glb", error);
    std::remove("/tmp/vantolex_bench_export_peak.glb");
    std::printf("%ld %ld\n", loaded, statusKb("VmHWM:"));
    return 0;
}

// Times load, build and write in this process, then starts the program again for the memory
// figures, since the repeated runs here have already raised this process's own high-water mark.
void measure(const char *argv0, const std::string &path) {
    auto level = std::make_unique<Level>();
    loadSeconds(*level, path); // warm the page cache
    const int runs = 5;
    double bestLoad = 1e9, bestBuild = 1e9, bestWrite = 1e9;
    const std::string out = "/tmp/vantolex_bench_export.glb";
    GltfExportStats stats;
    for (int i = 0; i < runs; ++i) {
        bestLoad = std::min(bestLoad, loadSeconds(*level, path));
        // A new model each run, so that no build adds to the nodes and buffers of the one before.
        tinygltf::Model model;
        const auto a = bench::Clock::now();
        buildLevelModel(*level, ViewState{}, model, stats);
        const auto b = bench::Clock::now();
        std::string error;
        if (!writeGlb(model, out, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        const auto c = bench::Clock::now();
        bestBuild = std::min(bestBuild, bench::seconds(a, b)),
        bestWrite = std::min(bestWrite, bench::seconds(b, c));
    }
    // Each run writes to the same path, so this is the size of the last run's file, taken before
    // it is removed.
    struct stat st {};
    stat(out.c_str(), &st);
    std::remove(out.c_str());
    // The best build and the best write may come from different runs: 100 + 50 ms and 90 + 60 ms
    // give 90 + 50 = 140 ms, less than either run took.
    const double carried = geometryAndPagesBytes(*level), exportSeconds = bestBuild + bestWrite;
    std::printf("%s: rooms %d+%d, meshes %d, items %d, pages %d; %d nodes, %d glTF meshes, %d skipped\n",
                path.c_str(), level->rooms.count(), level->roomsTRC.count(), level->meshes.count(),
                level->items.count(), level->texturePages.count(), stats.nodes, stats.meshes, stats.skipped);
    std::printf(
        "  load %.1f ms; export %.1f ms (build %.1f, write %.1f), %.2f x the load; goal <= 500 ms, <= 2 x\n",
        bestLoad * 1e3, exportSeconds * 1e3, bestBuild * 1e3, bestWrite * 1e3, exportSeconds / bestLoad);
    std::printf("  GLB %.2f MiB, %.2f x the geometry and pages (%.2f MiB); goal <= 3 x\n",
                st.st_size / 1048576.0, st.st_size / carried, carried / 1048576.0);

    // The quotes keep a path with spaces as one argument in the shell that popen starts.
    const std::string command = std::string("'") + argv0 + "' --peak '" + path + "'";
    FILE *child = popen(command.c_str(), "r");
    long loaded = 0, peak = 0;
    // A child that fails to load exits before printing, so fewer than two numbers arrive and the
    // peak line is left out.
    if (child && std::fscanf(child, "%ld %ld", &loaded, &peak) == 2) {
        struct stat file {};
        stat(path.c_str(), &file);
        // 64 MiB plus 16 times the level file's size, at most 1 GiB: a 10 MiB level gets 224 MiB,
        // and from 60 MiB on the cap holds. It is only printed and does not change the exit
        // status.
        const double bound = std::min(64.0 * 1048576 + 16.0 * file.st_size, 1024.0 * 1048576);
        std::printf("  peak %.1f MiB resident (%.1f MiB after the load); the file's bound %.1f MiB\n",
                    peak / 1024.0, loaded / 1024.0, bound / 1048576.0);
    }
    if (child) pclose(child);
}

} // namespace

int main(int argc, char **argv) {
    // The child's mode, tested before the arguments are taken as level paths, or "--peak" would be
    // measured as a file.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return peakOnly(argv[2]);
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) {
        paths.push_back("/tmp/vantolex_bench_large.tr4");
        levelgen::writeLevelFile(paths[0], levelgen::largeLevel(64, 150, 400, 2000), levelgen::Format::TR4);
    }
    // A level that does not load ends the whole program, so the paths after it are not measured.
    for (const std::string &path : paths)
        measure(argv[0], path);
    return 0;
}
