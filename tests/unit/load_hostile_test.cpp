// Counts that promise far more records than a file holds, and indices past their tables: the
// load completes, allocates only for what is there, and every link it makes is in range.
#include <gtest/gtest.h>

#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

// Loads generated levels whose own numbers lie, in several formats, and judges only the tables
// left in memory. One test runs through the names below, has the writer inflate that table's
// count, and holds the loaded counts against the file's size. The other loads a level full of bad
// indices. Both end in the same link check, which accepts a "no link" value or an index inside its
// table.
const char *const kTables[] = {
    "pages",        "rooms",          "floordata",      "meshdata",        "meshpointers",     "animations",
    "statechanges", "dispatches",     "commands",       "meshtrees",       "frames",           "movables",
    "staticmeshes", "objecttextures", "spritetextures", "spritesequences", "animatedtextures", "items",
    "vertices",     "rectangles",     "triangles",      "sectors",         "portals",          "lights",
    "statics",      "layers"};

void expectLinksInRange(const Level &level) {
    for (const Item &item : level.items) {
        EXPECT_TRUE(item.movableIndex == -1 || level.movables.inRange(item.movableIndex));
        EXPECT_TRUE(item.spriteSequenceIndex == -1 ||
                    level.spriteSequences.inRange(item.spriteSequenceIndex));
    }
    // Here "no link" is the unsigned all-ones value, where items use -1.
    for (const Movable &m : level.movables)
        EXPECT_TRUE(m.itemIndex == 0xFFFFFFFFu || level.items.inRange(m.itemIndex));
    // The span wraps to 16 bits: start 10 and end 14 give 4, but start 10 and end 9 give 65535.
    // Slot 100 with span 4 needs at least 104 offsets.
    for (const Animation &a : level.animations)
        EXPECT_LE((int64_t)a.firstKeyframeSlot + (uint16_t)(a.frameEnd - a.frameStart),
                  level.keyframeOffsets.count());
}

class HugeCounts : public ::testing::TestWithParam<Format> {};

TEST_P(HugeCounts, EveryTableTakesOnlyWhatIsThere) {
    Format format = GetParam();
    // One level serves all the loads, so records left from an earlier one would count against the
    // current file's limit.
    auto level = newLevel();
    for (const char *table : kTables) {
        levelgen::Breakage breakage;
        breakage.hugeCount = table;
        std::vector<uint8_t> bytes = levelgen::writeLevel(levelgen::tinyLevel(), format, breakage);
        loadNamed(*level, std::string("huge") + levelgen::extensionFor(format), bytes);
        SCOPED_TRACE(table);
        int64_t limit = (int64_t)bytes.size();
        EXPECT_LE(level->rooms.count() + level->roomsTRC.count(), limit);
        EXPECT_LE(level->items.count(), limit);
        EXPECT_LE(level->meshes.count(), limit);
        EXPECT_LE(level->meshData.count(), limit);
        EXPECT_LE(level->animations.count(), limit);
        EXPECT_LE(level->frames.count(), limit);
        // A page needs about 1 KiB of file: 10240 bytes allow 11 pages, and the added 1 lets a
        // tiny file hold one.
        EXPECT_LE(level->texturePages.count(), limit / 1024 + 1);
        // The constant leaves room for a full 16-bit span even when there are no frames.
        EXPECT_LE(level->keyframeOffsets.count(), 2 * level->frames.count() + 65536);
        EXPECT_LE(level->animatedTextureCount, 4096);
        for (const Room &room : level->rooms)
            EXPECT_LE(room.geometry.vertices.count(), limit);
        for (const RoomTRC &room : level->roomsTRC) {
            // Each light must be backed by 8 bytes, so an 800-byte file allows 100 per room.
            EXPECT_LE((int64_t)room.lights.count() * 8, limit);
            EXPECT_LE(room.layers.count(), limit);
        }
        expectLinksInRange(*level);
    }
}

TEST_P(HugeCounts, IndicesPastTheirTablesAreNotFollowed) {
    Format format = GetParam();
    levelgen::Breakage breakage;
    breakage.badIndices = levelgen::bad::All;
    auto level = newLevel();
    LoadOutcome outcome = loadFormat(*level, levelgen::demoLevel(), format, breakage);
    // Bad indices alone must not refuse the level.
    EXPECT_TRUE(outcome.loaded);
    expectLinksInRange(*level);
    // The mesh pointer past the block gives an empty mesh.
    EXPECT_EQ(level->meshes.last().vertices.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HugeCounts,
                         ::testing::Values(Format::PHD, Format::TUB, Format::TR2, Format::TR3_34, Format::TR4,
                                           Format::TRC),
                         [](const ::testing::TestParamInfo<Format> &info) {
                             return levelgen::formatName(info.param);
                         });

} // namespace
