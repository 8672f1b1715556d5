// Floor data: the per-sector lists of floor functions (portals, slopes, triangulated corners,
// triggers), walked by one cursor, decoded for the height queries and listed as debug text.
// Input is untrusted: any index, any words; a walk never reads past the table and always ends.
#pragma once

#include <cstdint>

struct Level;

// Function codes, bits 0-4 of a header word. The corner codes take a corner word from the third
// generation on; earlier levels do not have them, so there they are unknown and take no word.
enum FloorCode : uint8_t {
    kFdPortal = 1,       // the room beyond
    kFdFloorSlope = 2,   // slope word
    kFdCeilingSlope = 3, // slope word
    kFdTrigger = 4,      // setup word, then action words
    kFdKill = 5,
    kFdClimb = 6,
    // Triangulated floor and ceiling: one corner word; split 0 or 1 names the diagonal, and the
    // portal variants (a and b) shape the floor the same way.
    kFdFloorSplit0 = 7,
    kFdFloorSplit1 = 8,
    kFdCeilingSplit0 = 9,
    kFdCeilingSplit1 = 10,
    kFdFloorSplit0PortalA = 11,
    kFdFloorSplit0PortalB = 12,
    kFdFloorSplit1PortalA = 13,
    kFdFloorSplit1PortalB = 14,
    kFdCeilingSplit0PortalA = 15,
    kFdCeilingSplit0PortalB = 16,
    kFdCeilingSplit1PortalA = 17,
    kFdCeilingSplit1PortalB = 18,
    kFdMonkeySwing = 19,
};

constexpr uint16_t kFloorEndFlag = 0x8000; // on the last header of a list and the last action of a trigger
// A hostile list without end flags stops after this many functions, and a trigger after this
// many actions: far more than a sector holds, and a walk over every sector stays cheap.
constexpr int kMostFloorFunctions = 64;
constexpr uint32_t kMostTriggerActions = 256;

// The header and operand words of one function, as the cursor hands it out.
struct FloorFunction {
    uint32_t at = 0; // index of the header word
    uint16_t header = 0;
    uint8_t code = 0;          // bits 0-4: a FloorCode when `known`
    uint8_t sub = 0;           // bits 8-14: the trigger type of a trigger
    bool last = false;         // bit 15: the list ends after this function
    bool known = false;        // the level's generation has this code; unknown codes take no word
    bool complete = false;     // every operand word lies in the table (a trigger's last action too)
    uint32_t operandCount = 0; // operand words from at + 1 that lie in the table
};

// Walks one sector's list. Plain data: copy it to walk again from the same place.
struct FloorCursor {
    const Level *level = nullptr;
    uint32_t next = 0; // index of the next header
    int walked = 0;    // functions handed out
    bool done = true;
    bool ended = false; // the list ended on an end flag with all its operands in the table
};

// A cursor at the list starting at `index`; index 0 (no list) and indices past the table give
// nothing.
FloorCursor floorCursor(const Level &level, uint32_t index);

// Hands out the next function; false when the list is over. A function whose operands run off
// the table is handed out incomplete and is the last; the list then has not `ended`.
bool nextFloorFunction(FloorCursor &cursor, FloorFunction &fn);

// Whether a generation has a code, and the operand words it takes (a trigger: its setup word;
// its action words follow until one ends the trigger).
bool floorCodeKnown(int code, int generation);
uint32_t floorOperandWords(int code, int generation);

// Operand word k of a function (0 when it has none there); a trigger's setup word is operand 0.
uint16_t floorOperand(const Level &level, const FloorFunction &fn, uint32_t k);

// A trigger's action words in the table, and action k of them.
uint32_t triggerActionCount(const FloorFunction &fn);
uint16_t triggerAction(const Level &level, const FloorFunction &fn, uint32_t k);

// What the height queries need from one sector's floor functions.
struct FloorShape {
    int16_t floorSlopeX = 0, floorSlopeZ = 0;
    int16_t ceilingSlopeX = 0, ceilingSlopeZ = 0;
    int16_t floorCorners[4] = {};   // clicks: c0 (x min, z min), c1 (x min, z max), c2 (x max, z min), c3
    int16_t ceilingCorners[4] = {}; // the same corners, clicks above the ceiling
    uint8_t split = 0;              // the floor's diagonal: 0 or 1
    uint8_t ceilingSplit = 0;       // kept apart, so a sector split both ways gets both right
    uint16_t portalRoom = 0;
    int32_t kind = 0; // 1, 2, 3, 7 or 8: group of the last portal, slope or floor-corner function
};

// The word at `index`, or 0 past the table.
uint16_t floorWord(const Level &level, uint32_t index);

// Walks the functions from `index`, filling `shape`; true when a portal was walked and the list
// ended cleanly (a list that runs off the table, or stops at the bound, gives false). A function
// whose operands are cut off by the table's end is not applied.
bool decodeFloorShape(const Level &level, uint32_t index, FloorShape &shape);

// Corner heights of a corner word: floor functions (ceiling = false) or ceiling functions.
void decodeCornerWord(uint16_t word, bool ceiling, int16_t corners[4]);

// One line of floor-data debug text: where it goes (fractions of the window) and what it says.
using FloorDataLineSink = void (*)(void *context, float x, float y, const char *text);

// The debug lines of the list at `index`, one per function and per trigger action, handed to
// `sink` in order. Index 0 gives the single line "Null Floor index".
void listFloorData(const Level &level, uint32_t index, FloorDataLineSink sink, void *context);
