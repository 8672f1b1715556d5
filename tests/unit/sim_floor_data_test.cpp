// Floor data decoding: the shape the heights need and the debug lines, on hand-made word lists,
// including lists that run off the table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "floor_data_fixtures.h"
#include "level/level.h"
#include "sim/floor_data.h"

namespace {

using floortest::lines;
using floortest::withFloorData;

// The list handed to the fixture starts at index 1, so the single word sits there and index 2 is
// the first one past the table.
TEST(SimFloorData, FloorWordIsZeroPastTheTable) {
    auto level = withFloorData(4, {0x1234});
    EXPECT_EQ(floorWord(*level, 1), 0x1234);
    EXPECT_EQ(floorWord(*level, 2), 0);
    // The largest 32-bit index would wrap to 0 if one were added to it, so this catches a bounds
    // check that does arithmetic on the index first.
    EXPECT_EQ(floorWord(*level, 0xFFFFFFFFu), 0);
}

// Each case is one list decoded from index 1. The low five bits of a function word are its code
// and bit 15 ends the list. A slope's data word holds two signed bytes, x in the low one and z in
// the high one: 0xFE03 gives x 3 and z -2.
TEST(SimFloorData, ShapesOfWordLists) {
    struct Case {
        const char *name;
        std::vector<uint16_t> words;
        // The expected return value, which is separate from portalRoom: the list that runs off the
        // table still stores room 3 yet returns false.
        bool portal;
        int floorSlopeX, floorSlopeZ, ceilingSlopeX, ceilingSlopeZ;
        // The kind follows the last floor, ceiling slope or portal function that sets one, while
        // ceiling corners leave it alone. Codes 7 and 13 differ here as kind 7 with split 0 and
        // kind 8 with split 1.
        int kind, split, ceilingSplit, portalRoom;
        // Corner values are the four nibbles of the data word in a shuffled order. Counting
        // nibbles from the low end, the floor takes 0, 3, 1, 2 and the ceiling 3, 0, 2, 1, so
        // 0x1230 becomes {0, 1, 3, 2} and {1, 0, 2, 3}.
        std::vector<int> floorCorners, ceilingCorners;
    };
    const Case cases[] = {
        {"floor slope 3, -2", {0x8002, 0xFE03}, false, 3, -2, 0, 0, 2, 0, 0, 99, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"ceiling slope", {0x8003, 0x01FF}, false, 0, 0, -1, 1, 3, 0, 0, 99, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"portal then kill", {0x0001, 7, 0x8005}, true, 0, 0, 0, 0, 1, 0, 0, 7, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"floor corners, code 7",
         {0x8007, 0x1230},
         false,
         0,
         0,
         0,
         0,
         7,
         0,
         0,
         99,
         {0, 1, 3, 2},
         {0, 0, 0, 0}},
        {"floor corners, code 13 splits the other way",
         {0x800D, 0x1230},
         false,
         0,
         0,
         0,
         0,
         8,
         1,
         0,
         99,
         {0, 1, 3, 2},
         {0, 0, 0, 0}},
        {"ceiling corners, code 9, keep the kind",
         {0x8009, 0x1230},
         false,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         99,
         {0, 0, 0, 0},
         {1, 0, 2, 3}},
        {"floor split 1 and ceiling split 0 are both kept",
         {0x0008, 0x1230, 0x8009, 0x1230},
         false,
         0,
         0,
         0,
         0,
         8,
         1,
         0,
         99,
         {0, 1, 3, 2},
         {1, 0, 2, 3}},
        {"a trigger is skipped up to its last action",
         {0x0004, 0x0000, 0x0001, 0x8002, 0x8002, 0x0503},
         false,
         3,
         5,
         0,
         0,
         2,
         0,
         0,
         99,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"type 3 trigger: the first action never ends it",
         {0x0304, 0, 0x8001, 0x8001, 0x8002, 0x0001},
         false,
         1,
         0,
         0,
         0,
         2,
         0,
         0,
         99,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"portal in a list that runs off the table",
         {0x0001, 3, 0x0002, 0x0102},
         false,
         2,
         1,
         0,
         0,
         2,
         0,
         0,
         3,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"portal whose room word is past the end is none",
         {0x8001},
         false,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         99,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = withFloorData(4, c.words);
        FloorShape shape;
        // A marker no list contains: it must survive when no room word was read, as in the last
        // case, where the portal's room word lies past the end.
        shape.portalRoom = 99;
        shape.floorSlopeX = 50; // the walk clears the slopes first
        EXPECT_EQ(decodeFloorShape(*level, 1, shape), c.portal);
        EXPECT_EQ(shape.floorSlopeX, c.floorSlopeX);
        EXPECT_EQ(shape.floorSlopeZ, c.floorSlopeZ);
        EXPECT_EQ(shape.ceilingSlopeX, c.ceilingSlopeX);
        EXPECT_EQ(shape.ceilingSlopeZ, c.ceilingSlopeZ);
        EXPECT_EQ(shape.kind, c.kind);
        EXPECT_EQ(shape.split, c.split);
        EXPECT_EQ(shape.ceilingSplit, c.ceilingSplit);
        EXPECT_EQ(shape.portalRoom, c.portalRoom);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(shape.floorCorners[k], c.floorCorners[k]) << "floor corner " << k;
            EXPECT_EQ(shape.ceilingCorners[k], c.ceilingCorners[k]) << "ceiling corner " << k;
        }
    }
}

// The table ends at index 2 here, so 3 is the first index outside it and 65535 the largest a
// 16-bit index can hold.
TEST(SimFloorData, IndexZeroAndIndicesPastTheTable) {
    auto level = withFloorData(4, {0x8002, 0x0303});
    FloorShape shape;
    shape.floorSlopeX = 9;
    EXPECT_FALSE(decodeFloorShape(*level, 0, shape));
    // Index 0 means no list, but the old slope must still be cleared, or a reused shape would keep
    // the previous sector's slope.
    EXPECT_EQ(shape.floorSlopeX, 0);
    EXPECT_FALSE(decodeFloorShape(*level, 3, shape));
    EXPECT_FALSE(decodeFloorShape(*level, 65535, shape));
    EXPECT_EQ(lines(*level, 0), std::vector<std::string>{"Null Floor index"});
    EXPECT_TRUE(lines(*level, 3).empty());
}

// In the expected text "op" is the five-bit code and "dop" the whole low byte: 0x80E5 gives 5 and
// 229. A trigger's action word keeps its op in bits 10 to 14 and its operand in the low ten bits,
// so 0x8000 | (10 << 10) | 1023 prints as op 10 with 1023.
TEST(SimFloorData, DebugLines) {
    struct Case {
        const char *name;
        // Decides which codes are known and which take a data word. Code 7 skips 0x1111 in
        // generation 3, but in generation 2 the word after it is read as the next function.
        int generation;
        std::vector<uint16_t> words;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"floor slope", 4, {0x8002, 0xFE03}, {"Floor op 2 dop 2 Floor Slope"}},
        {"portal and kill",
         1,
         {0x0001, 7, 0x8005},
         {"Floor op 1 dop 1 Sector Change", "Floor op 5 dop 5 Kill Lara"}},
        {"type 3 trigger shows a second action after an ending first",
         4,
         {0x8304, 0x0000, 0x8000 | (1 << 10) | 5, 0x8000 | (10 << 10) | 1023},
         {"Floor op 4 dop 4 Item on FDL+1", "FDL op 1 Camera Switch 5 ", "FDL op 10 Play Sound 1023 "}},
        {"type 2 name keeps its trailing blank",
         3,
         {0x8204, 0, 0x0000, 0x8000 | (3 << 10)},
         {"Floor op 4 dop 4 Item on FDL+1 ", "FDL op 0 Act/Deact Item 0 ", "FDL op 3 Alternaive Room 0 "}},
        {"unknown trigger type and action",
         4,
         {0x8C04, 0, 0x8000 | (15 << 10) | 2},
         {"Floor op 4 dop 4 Trigger", "FDL op 15 unknown 2 "}},
        {"every later function in the third generation",
         3,
         {0x0007, 0x1111, 0x000A, 0x2222, 0x0006, 0x0013, 0x8000 | 25},
         {"Floor op 7 dop 7 FloorAdj", "Floor op 10 dop 10 CeilAdj", "Floor op 6 dop 6 Climbable Wall",
          "Floor op 19 dop 19 MonkeySwing", "Floor op 25 dop 25 unknown"}},
        {"second generation: code 7 is unknown and takes no word",
         2,
         {0x0007, 0x8005},
         {"Floor op 7 dop 7 unknown", "Floor op 5 dop 5 Kill Lara"}},
        {"low byte shows the unused bits", 4, {0x80E5}, {"Floor op 5 dop 229 Kill Lara"}},
        {"a list that runs off the end stops silently",
         4,
         {0x0002, 0x0101, 0x0003},
         {"Floor op 2 dop 2 Floor Slope", "Floor op 3 dop 3 Ceil Slope"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = withFloorData(c.generation, c.words);
        EXPECT_EQ(lines(*level, 1), c.expected);
    }
}

TEST(SimFloorData, LongChainsStopAtTheWindowsBottom) {
    std::vector<uint16_t> words(60000, 0x0005); // kill functions without an end flag
    auto level = withFloorData(4, words);
    EXPECT_EQ(lines(*level, 1).size(), 40u);
    FloorShape shape;
    // The same unended chain must also come back from the decoder, and without a portal in it the
    // answer is false.
    EXPECT_FALSE(decodeFloorShape(*level, 1, shape));
}

// The list is a type 3 trigger with two actions, then a kill function. Actions are indented to x
// 0.62, functions stand at 0.6, and both share one running line count for y.
TEST(SimFloorData, LinePositions) {
    auto level = withFloorData(4, {0x0304, 0, 0x8001, 0x8001, 0x8005});
    std::vector<std::pair<float, float>> at;
    listFloorData(
        *level, 1,
        [](void *context, float x, float y, const char *) {
            // The lambda captures nothing, so the vector reaches it through the context pointer.
            static_cast<std::vector<std::pair<float, float>> *>(context)->push_back({x, y});
        },
        &at);
    // Fatal on a wrong count, because the loop below indexes four entries.
    ASSERT_EQ(at.size(), 4u);
    const float xs[4] = {0.6f, 0.62f, 0.62f, 0.6f};
    for (int n = 0; n < 4; ++n) {
        EXPECT_FLOAT_EQ(at[n].first, xs[n]);
        EXPECT_FLOAT_EQ(at[n].second, (n + 1) * 0.025f + 0.005f);
    }
}

} // namespace
