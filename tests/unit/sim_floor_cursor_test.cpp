// The floor-data cursor and the three walks built on it (the shape for the heights, the debug
// lines, the trigger finder): every code in every generation is stepped over the same way by
// all three, and hostile lists end the same way for all three.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "floor_data_fixtures.h"
#include "level/level.h"
#include "sim/floor_data.h"
#include "sim/floor_triggers.h"

namespace {

using floortest::lines;
using floortest::withFloorData;

std::vector<FloorFunction> walk(const Level &level, uint32_t index, bool *ended = nullptr) {
    std::vector<FloorFunction> out;
    FloorCursor c = floorCursor(level, index);
    FloorFunction fn;
    while (nextFloorFunction(c, fn))
        out.push_back(fn);
    if (ended) *ended = c.ended;
    return out;
}

// The operand word of the function under test. Read as a header by a walk that skips too few
// words, it is a trigger that ends the list; as a corner word it has four different heights.
constexpr uint16_t kOperand = 0x8004;

enum Effect { None, Portal, FloorSlope, CeilingSlope, Floor0, Floor1, Ceiling0, Ceiling1 };

// The shape a list of one function with operand kOperand gives, before the marker after it.
FloorShape expectedShape(Effect effect) {
    FloorShape s;
    s.portalRoom = 99, s.split = 7, s.ceilingSplit = 7, s.kind = -1;
    const int16_t x = 4, z = -128; // kOperand as a slope word
    switch (effect) {
    case None: break;
    case Portal: s.portalRoom = kOperand, s.kind = 1; break;
    case FloorSlope: s.floorSlopeX = x, s.floorSlopeZ = z, s.kind = 2; break;
    case CeilingSlope: s.ceilingSlopeX = x, s.ceilingSlopeZ = z, s.kind = 3; break;
    case Floor0:
    case Floor1:
        s.split = effect == Floor1, s.kind = effect == Floor1 ? 8 : 7;
        decodeCornerWord(kOperand, false, s.floorCorners);
        break;
    case Ceiling0:
    case Ceiling1:
        s.ceilingSplit = effect == Ceiling1;
        decodeCornerWord(kOperand, true, s.ceilingCorners);
        break;
    }
    return s;
}

void expectShape(const FloorShape &got, const FloorShape &want) {
    EXPECT_EQ(got.floorSlopeX, want.floorSlopeX);
    EXPECT_EQ(got.floorSlopeZ, want.floorSlopeZ);
    EXPECT_EQ(got.ceilingSlopeX, want.ceilingSlopeX);
    EXPECT_EQ(got.ceilingSlopeZ, want.ceilingSlopeZ);
    EXPECT_EQ(got.split, want.split);
    EXPECT_EQ(got.ceilingSplit, want.ceilingSplit);
    EXPECT_EQ(got.portalRoom, want.portalRoom);
    EXPECT_EQ(got.kind, want.kind);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got.floorCorners[k], want.floorCorners[k]) << "floor corner " << k;
        EXPECT_EQ(got.ceilingCorners[k], want.ceilingCorners[k]) << "ceiling corner " << k;
    }
}

TEST(SimFloorCursor, EveryCodeAndTriggerTypeWalkedAlikeInEveryGeneration) {
    // One function under test, without the end flag, then a marker function that ends the list.
    // A walk that takes a word too many or too few for the function misreads the marker.
    struct Case {
        uint16_t header;
        const char *name;               // from the third generation on
        std::vector<uint16_t> operands; // from the third generation on
        std::vector<std::string> actionLines;
        Effect effect;
    };
    const uint16_t camera5 = 0x8000 | 1 << 10 | 5, sound1023 = 0x8000 | 10 << 10 | 1023;
    const std::string camera5Line = "FDL op 1 Camera Switch 5 ", sound1023Line = "FDL op 10 Play Sound 1023 ";
    const std::vector<uint16_t> one = {kOperand};
    std::vector<Case> cases = {
        {0, "unknown", {}, {}, None},
        {kFdPortal, "Sector Change", one, {}, Portal},
        {kFdFloorSlope, "Floor Slope", one, {}, FloorSlope},
        {kFdCeilingSlope, "Ceil Slope", one, {}, CeilingSlope},
        {kFdKill, "Kill Lara", {}, {}, None},
        {kFdClimb, "Climbable Wall", {}, {}, None},
        {kFdFloorSplit0, "FloorAdj", one, {}, Floor0},
        {kFdFloorSplit1, "FloorAdj", one, {}, Floor1},
        {kFdCeilingSplit0, "CeilAdj", one, {}, Ceiling0},
        {kFdCeilingSplit1, "CeilAdj", one, {}, Ceiling1},
        {kFdFloorSplit0PortalA, "FloorAdj", one, {}, Floor0},
        {kFdFloorSplit0PortalB, "FloorAdj", one, {}, Floor0},
        {kFdFloorSplit1PortalA, "FloorAdj", one, {}, Floor1},
        {kFdFloorSplit1PortalB, "FloorAdj", one, {}, Floor1},
        {kFdCeilingSplit0PortalA, "CeilAdj", one, {}, Ceiling0},
        {kFdCeilingSplit0PortalB, "CeilAdj", one, {}, Ceiling0},
        {kFdCeilingSplit1PortalA, "CeilAdj", one, {}, Ceiling1},
        {kFdCeilingSplit1PortalB, "CeilAdj", one, {}, Ceiling1},
        {kFdMonkeySwing, "MonkeySwing", {}, {}, None},
        {20, "unknown", {}, {}, None},
        {21, "unknown", {}, {}, None},
        {31, "unknown", {}, {}, None},
    };
    // Every trigger type: the setup word, then one action; types 2 to 5 go on past an ending first.
    const char *triggerNames[] = {"FDL(act)",           "LGround FDL",   "Item on FDL+1 ",
                                  "Item on FDL+1",      "Item PU FDL+1", "Item Sector FDL+1",
                                  "LGround FDL(deact)", "???",           "LNGround FDL(deact)",
                                  "FDL(deact)",         "Trigger"};
    for (int type = 0; type <= 10; ++type) {
        const bool two = type >= 2 && type <= 5;
        Case t{
            uint16_t(kFdTrigger | type << 8), triggerNames[type], {kOperand, camera5}, {camera5Line}, None};
        if (two) t.operands.push_back(sound1023), t.actionLines.push_back(sound1023Line);
        cases.push_back(t);
    }
    cases.push_back({uint16_t(kFdTrigger | 0x7F << 8), "Trigger", {kOperand, camera5}, {camera5Line}, None});

    // The markers. 0x9C09, read as a header, is a ceiling corner code with the end flag.
    struct Marker {
        std::vector<uint16_t> words;
        std::vector<std::string> lines;
        bool trigger;
    };
    const Marker markers[] = {
        {{0x8000 | kFdTrigger, 0x0000, 0x9C09}, {"Floor op 4 dop 4 FDL(act)", "FDL op 7 End Level 9 "}, true},
        {{0x8000 | kFdFloorSlope, 0x0301}, {"Floor op 2 dop 2 Floor Slope"}, false},
    };

    for (int generation = 1; generation <= 5; ++generation) {
        for (const Case &c : cases) {
            const int code = c.header & 0x1F;
            // Before the third generation the codes from 7 on are unknown and take no word.
            const bool later = generation >= 3 || code < kFdFloorSplit0;
            const bool known = later && std::string(c.name) != "unknown";
            const std::vector<uint16_t> operands = later ? c.operands : std::vector<uint16_t>{};
            for (const Marker &m : markers) {
                SCOPED_TRACE("generation " + std::to_string(generation) + ", header " +
                             std::to_string(c.header) + (m.trigger ? ", trigger marker" : ", slope marker"));
                std::vector<uint16_t> words = {c.header};
                words.insert(words.end(), operands.begin(), operands.end());
                words.insert(words.end(), m.words.begin(), m.words.end());
                auto level = withFloorData(generation, words);

                // The cursor: the function, then the marker right after its operands.
                bool ended = false;
                const std::vector<FloorFunction> fns = walk(*level, 1, &ended);
                ASSERT_EQ(fns.size(), 2u);
                EXPECT_EQ(fns[0].at, 1u);
                EXPECT_EQ(fns[0].code, code);
                EXPECT_EQ(fns[0].known, known);
                EXPECT_EQ(fns[0].operandCount, operands.size());
                EXPECT_EQ(fns[1].at, 2 + operands.size());
                EXPECT_TRUE(ended);
                EXPECT_EQ(floorOperandWords(code, generation), code == kFdTrigger ? 1 : operands.size());

                // The debug lines.
                std::vector<std::string> want = {"Floor op " + std::to_string(code) + " dop " +
                                                 std::to_string(code) + " " + (later ? c.name : "unknown")};
                if (later) want.insert(want.end(), c.actionLines.begin(), c.actionLines.end());
                want.insert(want.end(), m.lines.begin(), m.lines.end());
                EXPECT_EQ(lines(*level, 1), want);

                // The trigger finder.
                EXPECT_EQ(floorListHasTrigger(*level, 1), code == kFdTrigger || m.trigger);

                // The shape.
                FloorShape shape = expectedShape(None), wantShape = expectedShape(later ? c.effect : None);
                if (!m.trigger) wantShape.floorSlopeX = 1, wantShape.floorSlopeZ = 3, wantShape.kind = 2;
                EXPECT_EQ(decodeFloorShape(*level, 1, shape), later && c.effect == Portal);
                expectShape(shape, wantShape);
            }
        }
    }
}

std::vector<uint16_t> portalKillsTrigger(int kills) {
    std::vector<uint16_t> words = {kFdPortal, 7};
    words.insert(words.end(), kills, kFdKill);
    words.insert(words.end(), {0x8000 | kFdTrigger, 0, 0x8000});
    return words;
}

std::vector<uint16_t> portalEndlessTrigger() {
    std::vector<uint16_t> words = {kFdPortal, 7, 0x8000 | kFdTrigger, 0};
    words.insert(words.end(), 1000, 1 << 10); // camera actions without an end flag
    return words;
}

TEST(SimFloorCursor, HostileListsEndAlikeForEveryWalk) {
    struct Case {
        const char *name;
        std::vector<uint16_t> words;
        size_t functions;
        uint32_t lastAt;
        bool lastComplete, ended;
        uint32_t lastActions;
        bool trigger, portal;
    };
    const Case cases[] = {
        {"portal whose room is past the table", {0x8000 | kFdPortal}, 1, 1, false, false, 0, false, false},
        {"list without an end flag runs off the table",
         {kFdPortal, 7, kFdKill},
         2,
         3,
         true,
         false,
         0,
         false,
         false},
        {"trigger without its setup word",
         {kFdPortal, 7, 0x8000 | kFdTrigger},
         2,
         3,
         false,
         false,
         0,
         true,
         false},
        {"trigger ending the list whose actions run off the table",
         {kFdPortal, 7, 0x8000 | kFdTrigger, 0, 1 << 10},
         2,
         3,
         false,
         false,
         1,
         true,
         false},
        {"type 3 trigger whose second action is past the table",
         {kFdPortal, 7, 0x8000 | 3 << 8 | kFdTrigger, 0, 0x8001},
         2,
         3,
         false,
         false,
         1,
         true,
         false},
        {"the most functions a list may have", portalKillsTrigger(kMostFloorFunctions - 2), 64, 65, true,
         true, 1, true, true},
        {"one more is an endless list", portalKillsTrigger(kMostFloorFunctions - 1), 64, 65, true, false, 0,
         false, false},
        {"endless trigger actions stop at the bound", portalEndlessTrigger(), 2, 3, false, false,
         kMostTriggerActions, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = withFloorData(4, c.words);
        bool ended = true;
        const std::vector<FloorFunction> fns = walk(*level, 1, &ended);
        ASSERT_EQ(fns.size(), c.functions);
        EXPECT_EQ(fns.back().at, c.lastAt);
        EXPECT_EQ(fns.back().complete, c.lastComplete);
        EXPECT_EQ(triggerActionCount(fns.back()), c.lastActions);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(floorListHasTrigger(*level, 1), c.trigger);
        FloorShape shape;
        EXPECT_EQ(decodeFloorShape(*level, 1, shape), c.portal);
        // The lister shows what the cursor handed out, a line per function and per action, up to
        // the window's last row.
        std::vector<std::string> want;
        for (const FloorFunction &fn : fns) {
            want.push_back("Floor op " + std::to_string(fn.code));
            for (uint32_t k = 0; k < triggerActionCount(fn); ++k)
                want.push_back("FDL op " + std::to_string(triggerAction(*level, fn, k) >> 10 & 0xF));
        }
        if (want.size() > 40) want.resize(40);
        std::vector<std::string> got = lines(*level, 1);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k].rfind(want[k] + " ", 0), 0u) << got[k];
    }
    // No list, or one past the table: nothing to walk.
    auto level = withFloorData(4, {0x8005});
    for (uint32_t index : {0u, 2u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(walk(*level, index).empty()) << index;
        EXPECT_FALSE(floorListHasTrigger(*level, index)) << index;
    }
}

} // namespace
