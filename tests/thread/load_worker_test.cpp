// The load worker against a stand-in renderer on another thread: the renderer holds the
// tables (LevelReadGuard) while it walks them, and a load never frees or changes a table under
// it. Meant for the ThreadSanitizer build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "level/level.h"
#include "level/level_guard.h"
#include "level/load_job.h"
#include "levelgen/levelgen.h"

namespace {

using levelgen::Format;

std::string writeLevelFile(const std::string &name, Format format) {
    static std::string dir = [] {
        char pattern[] = "/tmp/vx_worker_test_XXXXXX";
        const char *made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    std::string path = dir + "/" + name + levelgen::extensionFor(format);
    levelgen::writeLevelFile(path, levelgen::tinyLevel(), format);
    return path;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Draws "frames" the way the renderer does: through the guard (claim, then look at levelReady),
// walk the tables, and let go.
struct StandInRenderer {
    Level &level;
    std::atomic<bool> stop{false};
    std::atomic<int> framesDrawn{0};
    std::atomic<int> tablesChangedUnderUs{0};
    std::thread thread;

    explicit StandInRenderer(Level &l) : level(l) {
        thread = std::thread([this] {
            while (!stop.load()) {
                if (LevelReadGuard tables{level}) {
                    int32_t rooms = level.rooms.count() + level.roomsTRC.count();
                    const Image *pages = level.texturePages.data();
                    int64_t sum = walk();
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    if (walk() != sum || rooms != level.rooms.count() + level.roomsTRC.count() ||
                        pages != level.texturePages.data())
                        tablesChangedUnderUs.fetch_add(1);
                    framesDrawn.fetch_add(1);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    ~StandInRenderer() {
        stop.store(true);
        thread.join();
    }

    int64_t walk() const {
        int64_t sum = 0;
        for (const Room &room : level.rooms)
            for (const RoomVertex &v : room.geometry.vertices)
                sum += v.x + v.y + v.z;
        for (const RoomTRC &room : level.roomsTRC)
            for (const RoomLayer &layer : room.layers)
                for (const LayerVertex &v : layer.vertices)
                    sum += (int64_t)v.y;
        for (const Image &page : level.texturePages)
            sum += page.pixels.count() ? page.pixels[0] : 0;
        for (const Item &item : level.items)
            sum += item.x + item.movableIndex;
        for (const Mesh &mesh : level.meshes)
            sum += mesh.vertices.count();
        return sum;
    }
};

void waitUntilIdle(LoadJob &job) {
    while (job.busy.load())
        sleepMs(1);
}

TEST(LoadWorker, LoadsWhileARendererDrawsAndNeverPullsTablesAway) {
    auto level = std::make_unique<Level>();
    LoadJob job;
    std::vector<std::pair<std::string, Format>> files;
    for (Format f : {Format::TR4, Format::TRC, Format::TR2, Format::PHD, Format::TR3_34})
        files.push_back({writeLevelFile("level_" + levelgen::formatName(f), f), f});
    files.push_back({"/nonexistent/level.tr4", Format::TR4});
    {
        StandInRenderer renderer(*level);
        for (int round = 0; round < 3; ++round) {
            for (const auto &[path, format] : files) {
                // The shell's part: empty the level (this waits for the renderer), then start.
                resetLevel(*level);
                const uint32_t reports = job.progress.serial.load();
                ASSERT_TRUE(startLoadJob(job, *level, path.c_str()));
                waitUntilIdle(job);
                // The steps (or the refusal) reach the shell through the job.
                EXPECT_GT(job.progress.serial.load(), reports) << path;
                ASSERT_EQ(job.done.load(), 1);
                bool missing = path[0] == '/' && path.rfind("/nonexistent", 0) == 0;
                EXPECT_EQ(job.outcome.loaded, !missing) << path;
                EXPECT_EQ(level->levelReady.load(), missing ? 0 : 1) << path;
                if (!missing) {
                    EXPECT_EQ(level->generation, levelgen::generationOf(format));
                }
                // Let the renderer draw the loaded level for a moment, as the main loop would
                // while it uploads the pages.
                int drawn = renderer.framesDrawn.load();
                while (!missing && renderer.framesDrawn.load() < drawn + 3)
                    sleepMs(1);
                job.done.store(0);
            }
        }
        EXPECT_EQ(renderer.tablesChangedUnderUs.load(), 0);
        EXPECT_GT(renderer.framesDrawn.load(), 0);
    }
}

// While the renderer holds its flag the worker cannot empty the level: the tables stay as they
// are until the flag drops.
TEST(LoadWorker, ALoadWaitsForTheFrameInProgress) {
    auto level = std::make_unique<Level>();
    LoadJob job;
    std::string first = writeLevelFile("first", Format::TR4);
    std::string second = writeLevelFile("second", Format::TRC);
    ASSERT_TRUE(startLoadJob(job, *level, first.c_str()));
    waitUntilIdle(job);
    ASSERT_EQ(level->levelReady.load(), 1);
    int32_t rooms = level->rooms.count();
    const Room *roomData = level->rooms.data();

    std::optional<LevelReadGuard> frame(std::in_place, *level); // a frame is being drawn
    ASSERT_TRUE(frame->ready());
    ASSERT_TRUE(startLoadJob(job, *level, second.c_str()));
    // The worker clears levelReady first and then waits; the frame in progress keeps its tables.
    while (level->levelReady.load() != 0)
        sleepMs(1);
    sleepMs(20);
    EXPECT_EQ(job.busy.load(), 1);
    // Only one load at a time: a second start is turned away while the first runs.
    EXPECT_FALSE(startLoadJob(job, *level, first.c_str()));
    EXPECT_EQ(level->rooms.count(), rooms);
    EXPECT_EQ(level->rooms.data(), roomData);
    frame.reset();
    waitUntilIdle(job);
    EXPECT_EQ(level->levelReady.load(), 1);
    EXPECT_EQ(level->rooms.count(), 0);
    EXPECT_EQ(level->roomsTRC.count(), 1);
}

// The chunks of a load inflated on the worker and a second thread (and its pages built on
// both), while the renderer draws: a level that loads, one whose chunk D breaks while the second
// thread inflates it, and one refused at chunk A while the second thread still runs.
TEST(LoadWorker, ChunksInflateOnTwoThreads) {
    struct {
        Format format;
        char badChunk;
        bool loads;
    } cases[] = {
        {Format::TR4, 0, true}, {Format::TRC, 0, true}, {Format::TR4, 'D', false}, {Format::TR4, 'A', false}};
    auto level = std::make_unique<Level>();
    level->inflateOnTwoThreads = true;
    LoadJob job;
    StandInRenderer renderer(*level);
    for (const auto &c : cases) {
        levelgen::Breakage breakage;
        breakage.badChunk = c.badChunk;
        std::string path = writeLevelFile("demo", c.format);
        std::vector<uint8_t> bytes = levelgen::writeLevel(levelgen::demoLevel(), c.format, breakage);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
        resetLevel(*level);
        ASSERT_TRUE(startLoadJob(job, *level, path.c_str()));
        waitUntilIdle(job);
        EXPECT_EQ(job.outcome.loaded, c.loads) << path << " " << c.badChunk;
        EXPECT_EQ(level->texturePageCount > 1, c.loads);
        int drawn = renderer.framesDrawn.load();
        while (c.loads && renderer.framesDrawn.load() < drawn + 3)
            sleepMs(1);
        job.done.store(0);
    }
    EXPECT_EQ(renderer.tablesChangedUnderUs.load(), 0);
}

} // namespace
