// LevelReadGuard against a load on another thread: resetLevel waits while a ready guard is held
// (nested ones included) and goes on once the last lets go; a guard taken while the level is
// not ready holds nothing. Meant for the ThreadSanitizer build.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "level/level_guard.h"
#include "level/load_driver.h"
#include "levelgen/levelgen.h"

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<Level> loadedLevel() {
    auto level = std::make_unique<Level>();
    std::vector<uint8_t> bytes = levelgen::writeLevel(levelgen::tinyLevel(), levelgen::Format::TR4);
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount(static_cast<int32_t>(bytes.size()));
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    runLoadDriverOnBuffer(*level, buffer, ByteString("TINY.TR4"));
    return level;
}

// resetLevel on its own thread, as the load worker runs it.
struct Load {
    std::atomic<bool> done{false};
    std::thread thread;
    explicit Load(Level &level)
        : thread([this, &level] {
              resetLevel(level);
              done.store(true);
          }) {}
    ~Load() {
        if (thread.joinable()) thread.join();
    }
};

TEST(LevelGuard, ALoadWaitsForEveryHeldGuardAndGoesOnOnceTheyLetGo) {
    struct Case {
        const char *name;
        int guards;       // nested guards taken before the load starts
        int releaseFirst; // how many of them (innermost first) let go while the load waits
    };
    const Case cases[] = {
        {"one guard", 1, 0},
        {"nested guards, the inner one lets go first", 2, 1},
        {"three deep, two let go first", 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = loadedLevel();
        ASSERT_EQ(level->levelReady.load(), 1);
        const int32_t rooms = level->rooms.count();
        ASSERT_GT(rooms, 0);
        const Room *roomData = level->rooms.data();

        std::optional<LevelReadGuard> held[3];
        for (int i = 0; i < c.guards; ++i) {
            held[i].emplace(*level);
            ASSERT_TRUE(held[i]->ready());
        }
        Load load(*level);
        // The load clears levelReady first, then waits for the readers.
        while (level->levelReady.load() != 0)
            sleepMs(1);
        for (int i = c.guards - 1; i >= c.guards - c.releaseFirst; --i)
            held[i].reset();
        sleepMs(20); // room for a wrong load to run ahead; nothing below depends on the time
        EXPECT_FALSE(load.done.load());
        EXPECT_EQ(level->rooms.count(), rooms);
        EXPECT_EQ(level->rooms.data(), roomData);

        // A guard taken now sees the load under way: it holds nothing and keeps nothing waiting.
        {
            LevelReadGuard late(*level);
            EXPECT_FALSE(late);
        }
        for (auto &g : held)
            g.reset();
        load.thread.join();
        EXPECT_TRUE(load.done.load());
        EXPECT_EQ(level->rooms.count(), 0);
        EXPECT_EQ(level->renderInProgress.load(), 0);
    }
}

TEST(LevelGuard, AGuardOnALevelThatIsNotReadyLetsALoadThrough) {
    Level level;
    LevelReadGuard tables(level);
    EXPECT_FALSE(tables.ready());
    EXPECT_FALSE(static_cast<bool>(tables));
    EXPECT_EQ(level.renderInProgress.load(), 0);
    Load load(level);
    load.thread.join();
    EXPECT_TRUE(load.done.load());
}

} // namespace
