// DynArray growth, ownership and checked access, the ByteString view, and the Level's
// construction, reset and queries.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/dynarray.h"
#include "level/level.h"
#include "render/level_renderer.h"
#include "sim/sim_state.h"

namespace {

// The rows follow one rule: a count that reaches the capacity makes it (n / step + 1) * step. With
// step 64, a count of 200 gives (3 + 1) * 64 = 256. A count below the capacity changes nothing.
TEST(DynArray, GrowthRule) {
    // Each step: set the count to n, then expect this capacity.
    struct Row {
        int32_t step;
        // Pairs of the count to set and the capacity expected after it. They run in order on one
        // array, so each capacity depends on the steps before it.
        std::vector<std::pair<int32_t, int32_t>> steps;
    } rows[] = {
        {64, {{1, 64}, {64, 128}, {200, 256}}},       // 64 >= 64 grows
        {16, {{0, 16}, {15, 16}, {16, 32}, {3, 32}}}, // set count 0 allocates; lowering keeps
        {1, {{0, 1}, {1, 2}, {5, 6}}},
        {2048, {{2048, 4096}, {10, 4096}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.step);
        DynArray<int> a(0, r.step, 1);
        // Construction allocates nothing; the first setCount does, even with a count of 0.
        EXPECT_EQ(a.capacity(), 0);
        EXPECT_EQ(a.data(), nullptr);
        for (auto [n, capacity] : r.steps) {
            a.setCount(n);
            EXPECT_EQ(a.count(), n);
            EXPECT_EQ(a.capacity(), capacity);
        }
    }
}

// Ten elements fit the first capacity of 16, so lowering and raising the count stays in one block
// until setCount(40).
TEST(DynArray, LoweringAndRaisingKeepsValuesAndStorage) {
    DynArray<int> a(0, 16, 1);
    for (int i = 0; i < 10; ++i)
        a.append(i * 3);
    int *storage = a.data();
    // Lowering the count leaves the dropped elements in storage, and raising it shows them again:
    // a[9] is still 27. Code that shrinks and then raises an array cannot count on zeros there.
    a.setCount(2);
    a.setCount(10);
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a[9], 27);
    // 40 is past the capacity of 16, so the elements move to a new block, where those never set
    // before read as 0.
    a.setCount(40); // grows: the old elements are copied
    EXPECT_EQ(a[9], 27);
    EXPECT_EQ(a[39], 0);
    EXPECT_EQ(a.removeLast(), 0);
    EXPECT_EQ(a.count(), 39);
    // Unlike a lowered count, clear() gives the storage back. The growth step survives it, so a
    // count of 3 allocates 16 again.
    a.clear();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.data(), nullptr);
    a.setCount(3); // from scratch after clear
    EXPECT_EQ(a.capacity(), 16);
    EXPECT_EQ(a[2], 0);
}

TEST(DynArray, AppendOfOwnElementAcrossGrowth) {
    // With step 1 a count of 1 has capacity 2, and the second append reaches it. The argument then
    // refers to an element of the block being replaced, so its value must outlive the move.
    DynArray<int> a(0, 1, 1);
    a.append(7);
    a.append(a[0]); // the source moves when the array grows
    EXPECT_EQ(a[1], 7);
}

// Changing the source after the assignment shows that the inner vertex array was copied and is not
// shared. The inner copy also has its growth step of 64.
TEST(DynArray, NestedArraysCopyElementByElement) {
    DynArray<Room> rooms(0, 16, 1);
    rooms.setCount(1);
    rooms[0].geometry.vertices.setCount(3);
    rooms[0].geometry.vertices[2].x = 99;
    DynArray<Room> copy(0, 16, 1);
    copy = rooms;
    rooms[0].geometry.vertices[2].x = 1;
    EXPECT_EQ(copy[0].geometry.vertices[2].x, 99);
    EXPECT_EQ(copy[0].geometry.vertices.growthStep(), 64);
}

// GoogleTest runs each EXPECT_DEATH statement in a child process, so the test goes on after the
// program stops there. The message is matched as a regular expression, hence the escaped
// parentheses.
TEST(DynArrayDeathTest, OutOfRangeAccessStopsWithIndexAndCount) {
    DynArray<int> a(0, 16, 1);
    a.setCount(3);
    EXPECT_DEATH(a[3], "index out of range \\(index 3, count 3\\)");
    EXPECT_DEATH(a[-1], "index -1, count 3");
    // A growth step of 0 marks a fixed array: asking for more than it holds stops the program.
    DynArray<int> fixed(0, 0, 1);
    EXPECT_DEATH(fixed.setCount(1), "resize of a fixed array");
}

TEST(ByteString, TerminatedViewAndCopies) {
    ByteString empty;
    EXPECT_STREQ(empty.terminated(), "");
    EXPECT_EQ(empty.count(), 0);
    ByteString s("abc");
    EXPECT_EQ(s.count(), 3);
    EXPECT_STREQ(s.terminated(), "abc");
    EXPECT_EQ(s.count(), 3); // the zero is not part of the text
    EXPECT_EQ(s.growthStep(), 2048);
    ByteString t(s);
    t.append('d');
    EXPECT_STREQ(t.terminated(), "abcd");
    EXPECT_STREQ(s.terminated(), "abc");
    EXPECT_TRUE(s == "abc");
}

TEST(Level, ConstructionValues) {
    auto level = std::make_unique<Level>();
    EXPECT_EQ(level->rooms.growthStep(), 16);
    EXPECT_EQ(level->items.growthStep(), 64);
    EXPECT_EQ(level->meshScratch.growthStep(), 2048);
    EXPECT_EQ(level->roomsTRC.count(), 0);
    EXPECT_EQ(level->textureIndexMask, 0x3FFF);
    const LevelRenderer renderer; // the atlas's size is the renderer's, beside the level
    EXPECT_FLOAT_EQ(renderer.atlas.width, 4096.0f);
    EXPECT_FLOAT_EQ(renderer.atlas.height, 2048.0f);
    EXPECT_EQ(level->levelReady.load(), 0);
    EXPECT_EQ(level->renderInProgress.load(), 0);
    // The world beside it starts with every particle free.
    SimState sim;
    // Starting from -1 shows that both results were really written, since 0 is a valid count.
    int32_t active = -1, free = -1;
    particleCounts(sim.particles, active, free);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(free, 4096);
}

// The tables are filled first, so a capacity of 0 afterwards proves that their storage was freed
// and not just their counts lowered.
TEST(Level, ResetEmptiesTablesAndKeepsPalettesAndTheFlipMaps) {
    auto level = std::make_unique<Level>();
    level->rooms.setCount(2);
    level->items.setCount(5);
    level->keyframeOffsets.setCount(9);
    level->meshScratch.setCount(100);
    level->animatedTextureCount = 7;
    level->palette[3][1] = 42;
    level->version = 45;
    level->showFlipped = 1;
    level->levelReady = 1;
    resetLevel(*level);
    EXPECT_EQ(level->levelReady.load(), 0);
    EXPECT_EQ(level->rooms.count(), 0);
    EXPECT_EQ(level->rooms.capacity(), 0);
    EXPECT_EQ(level->items.capacity(), 0);
    EXPECT_EQ(level->keyframeOffsets.capacity(), 0);
    EXPECT_EQ(level->meshScratch.capacity(), 0);
    EXPECT_EQ(level->animatedTextureCount, 0);
    EXPECT_EQ(level->palette[3][1], 42);
    EXPECT_EQ(level->version, 45u);
    EXPECT_EQ(level->showFlipped, 1);
}

// resetLevel clears levelReady, waits until renderInProgress is 0 and only then frees the tables.
TEST(Level, ResetWaitsForTheRendererBeforeFreeing) {
    auto level = std::make_unique<Level>();
    level->items.setCount(3);
    level->levelReady = 1;
    // Set before the reset starts; otherwise resetLevel could find no frame in progress and free
    // the items before the thread has looked at them.
    level->renderInProgress = 1;
    std::atomic<int> itemsSeen{-1};
    // The "renderer" finishes its frame once the loader has cleared levelReady; until it lets
    // go the tables must still be there.
    std::thread renderer([&] {
        while (level->levelReady.load() != 0)
            std::this_thread::yield();
        // The count is read before renderInProgress is cleared, because from that store on the
        // tables may be freed.
        itemsSeen = level->items.count();
        level->renderInProgress = 0;
    });
    resetLevel(*level);
    renderer.join();
    EXPECT_EQ(itemsSeen.load(), 3);
    EXPECT_EQ(level->items.count(), 0);
}

TEST(Level, CountsAndSkyMovable) {
    auto level = std::make_unique<Level>();
    level->rooms.setCount(3);
    level->roomsTRC.setCount(2);
    level->spriteTextures.setCount(4);
    level->meshLinks.setCount(6);
    level->texturePageCount = 11;
    LevelCounts c = levelCounts(*level);
    // Rooms of both tables are added up: 3 + 2.
    EXPECT_EQ(c.sectors, 5);
    EXPECT_EQ(c.sprites, 4);
    EXPECT_EQ(c.meshLinks, 6);
    EXPECT_EQ(c.texturePages, 11);

    // The object id looked for depends on the generation: the same ids {0, 454, 459} give index 2
    // in the fourth and index 1 in the fifth. No match returns 0, the same value as a match at
    // index 0.
    struct Row {
        int generation;
        uint32_t ids[3];
        int32_t expected;
    } rows[] = {
        {1, {254, 355, 459}, 0}, // first generation has no sky
        {2, {1, 254, 254}, 1},   // the first match wins
        {3, {355, 2, 3}, 0},     {4, {0, 454, 459}, 2},
        {5, {0, 454, 459}, 1},   {4, {1, 2, 3}, 0}, // no sky object
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.generation);
        level->generation = r.generation;
        level->movables.setCount(3);
        for (int i = 0; i < 3; ++i)
            level->movables[i].objectId = r.ids[i];
        EXPECT_EQ(findSkyMovable(*level), r.expected);
    }
}

} // namespace
