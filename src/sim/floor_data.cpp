// Floor data: the one cursor over a sector's floor functions, and the two walks built on it (the
// shape for the heights, the debug text). Every read goes through floorWord and the cursor
// alone knows how many words each function takes.
#include "sim/floor_data.h"

#include <cstdio>

#include "level/level.h"

namespace {

// Rows start 0.03 down and step 0.025: the fortieth is the last one inside the window, so a long
// hostile chain is not drawn line after line below it.
constexpr int kVisibleRows = 40;

// Type numbers outside the ten-entry table, which a seven-bit field can hold, fall back to a
// general label instead of reading past the array.
const char *triggerName(int type) {
    static const char *const names[] = {"FDL(act)",           "LGround FDL",   "Item on FDL+1 ",
                                        "Item on FDL+1",      "Item PU FDL+1", "Item Sector FDL+1",
                                        "LGround FDL(deact)", "???",           "LNGround FDL(deact)",
                                        "FDL(deact)"};
    return type >= 0 && type < 10 ? names[type] : "Trigger";
}

const char *actionName(int action) {
    static const char *const names[] = {"Act/Deact Item",  "Camera Switch", "Underwater Current",
                                        "Alternaive Room", "Room Flags",    "Room Flags",
                                        "Lookat Item",     "End Level",     "Play CD Track",
                                        "Assulat Timer",   "Play Sound"};
    return action >= 0 && action < 11 ? names[action] : "unknown";
}

// The range test relies on the enum order: 11 to 14 are the floor's portal variants and 15 to 18
// the ceiling's, so renumbering the codes would break both tests.
bool isFloorCorners(int f) {
    return f == kFdFloorSplit0 || f == kFdFloorSplit1 ||
           (f >= kFdFloorSplit0PortalA && f <= kFdFloorSplit1PortalB);
}
bool isCeilingCorners(int f) {
    return f == kFdCeilingSplit0 || f == kFdCeilingSplit1 ||
           (f >= kFdCeilingSplit0PortalA && f <= kFdCeilingSplit1PortalB);
}
// The diagonal of a corner code: 7, 9 and their portal variants 11, 12, 15, 16 split one way.
uint8_t cornerSplit(int f) {
    switch (f) {
    case kFdFloorSplit1:
    case kFdCeilingSplit1:
    case kFdFloorSplit1PortalA:
    case kFdFloorSplit1PortalB:
    case kFdCeilingSplit1PortalA:
    case kFdCeilingSplit1PortalB: return 1;
    default: return 0;
    }
}

// Trigger types 2 to 5 always carry a second action word, whatever the first one says.
bool triggerKeepsFirstAction(int type) { return type >= 2 && type <= 5; }

const char *functionName(const FloorFunction &fn) {
    // Must come before the switch: its default takes whatever code remains to be a corner
    // function, which holds only for known codes.
    if (!fn.known) return "unknown";
    switch (fn.code) {
    case kFdPortal: return "Sector Change";
    case kFdFloorSlope: return "Floor Slope";
    case kFdCeilingSlope: return "Ceil Slope";
    case kFdTrigger: return triggerName(fn.sub);
    case kFdKill: return "Kill Lara";
    case kFdClimb: return "Climbable Wall";
    case kFdMonkeySwing: return "MonkeySwing";
    default: return isFloorCorners(fn.code) ? "FloorAdj" : "CeilAdj";
    }
}

} // namespace

uint16_t floorWord(const Level &level, uint32_t index) {
    // Compared as unsigned before the narrowing cast, so a huge index cannot turn into a negative
    // one.
    return index < (uint32_t)level.floorData.count() ? level.floorData[(int32_t)index] : 0;
}

bool floorCodeKnown(int code, int generation) {
    // Codes 1 to 6 exist in every generation and 7 to 19 from the third on; 0 and 20 to 31 also
    // fit the five-bit field and stay unknown.
    if (code >= kFdPortal && code <= kFdClimb) return true;
    return generation >= 3 && code >= kFdFloorSplit0 && code <= kFdMonkeySwing;
}

uint32_t floorOperandWords(int code, int generation) {
    if (!floorCodeKnown(code, generation)) return 0;
    return code == kFdKill || code == kFdClimb || code == kFdMonkeySwing ? 0 : 1;
}

// The cursor keeps a pointer to the level, which must outlive it. An index past the table is not
// caught here but by the first call of nextFloorFunction.
FloorCursor floorCursor(const Level &level, uint32_t index) {
    FloorCursor c;
    c.level = &level;
    c.next = index;
    c.done = index == 0;
    return c;
}

bool nextFloorFunction(FloorCursor &c, FloorFunction &fn) {
    if (c.done) return false;
    const Level &level = *c.level;
    const uint32_t count = (uint32_t)level.floorData.count();
    // Running off the table or reaching the bound leaves `ended` false, which is how callers tell
    // these stops from a proper end flag.
    if (c.next >= count || c.walked >= kMostFloorFunctions) {
        c.done = true;
        return false;
    }
    // Callers reuse one record for the whole walk, so flags of the previous function must not
    // linger.
    fn = FloorFunction{};
    fn.at = c.next;
    fn.header = floorWord(level, fn.at);
    fn.code = fn.header & 0x1F;
    fn.sub = (fn.header >> 8) & 0x7F;
    fn.last = (fn.header & kFloorEndFlag) != 0;
    fn.known = floorCodeKnown(fn.code, level.generation);
    // Cannot wrap: the test above ensured that the header lies in the table, so `first` is at most
    // `count`.
    const uint32_t first = fn.at + 1, left = count - first; // words in the table after the header
    const uint32_t fixed = floorOperandWords(fn.code, level.generation);
    if (fn.code == kFdTrigger) {
        // The setup word, then actions up to the one with the end flag.
        uint32_t at = first + 1, actions = 0;
        while (at < count && actions < kMostTriggerActions) {
            const uint16_t a = floorWord(level, at++);
            ++actions;
            // In types 2 to 5 an end flag on the first action is ignored, so that the second word
            // is read as an action and not as the next header.
            if ((a & kFloorEndFlag) && !(actions == 1 && triggerKeepsFirstAction(fn.sub))) {
                fn.complete = true;
                break;
            }
        }
        // With the header at 10, setup at 11 and actions at 12 and 13, `at` stops at 14: three
        // operands, and the next header is at 14. A header that is the table's last word has none,
        // although `at` already points beyond it.
        fn.operandCount = first < count ? at - first : 0;
    } else {
        fn.complete = fixed <= left;
        fn.operandCount = fn.complete ? fixed : left;
    }
    c.next = first + fn.operandCount;
    ++c.walked;
    // After an incomplete function the place of the next header is unknown, so the walk stops
    // there even without an end flag.
    if (!fn.complete || fn.last) {
        c.done = true;
        c.ended = fn.complete;
    }
    return true;
}

uint16_t floorOperand(const Level &level, const FloorFunction &fn, uint32_t k) {
    return k < fn.operandCount ? floorWord(level, fn.at + 1 + k) : 0;
}

uint32_t triggerActionCount(const FloorFunction &fn) {
    // The setup word is not an action. Testing for more than one operand also keeps the unsigned
    // subtraction from wrapping at zero.
    return fn.code == kFdTrigger && fn.operandCount > 1 ? fn.operandCount - 1 : 0;
}

uint16_t triggerAction(const Level &level, const FloorFunction &fn, uint32_t k) {
    return k < triggerActionCount(fn) ? floorOperand(level, fn, 1 + k) : 0;
}

void decodeCornerWord(uint16_t word, bool ceiling, int16_t corners[4]) {
    const int16_t t0 = word & 15, t1 = (word >> 4) & 15, t2 = (word >> 8) & 15, t3 = (word >> 12) & 15;
    // Heights are measured from the largest of the four nibbles, so results run from 0 to 15 and
    // that nibble's corner gets 0. For 0x1230 the nibbles t0 to t3 are 0, 3, 2, 1 and m is 3: the
    // floor corners become 0, 1, 3, 2 and the ceiling corners 1, 0, 2, 3.
    int16_t m = t0;
    for (int16_t t : {t1, t2, t3})
        if (t > m) m = t;
    if (ceiling) {
        corners[0] = m - t2, corners[1] = m - t1, corners[2] = m - t3, corners[3] = m - t0;
    } else {
        corners[0] = m - t1, corners[1] = m - t2, corners[2] = m - t0, corners[3] = m - t3;
    }
}

bool decodeFloorShape(const Level &level, uint32_t index, FloorShape &shape) {
    // Only the slopes are cleared; corners, splits, portal room and kind keep the caller's values
    // unless a function sets them. When a function repeats, the later one wins.
    shape.floorSlopeX = shape.floorSlopeZ = shape.ceilingSlopeX = shape.ceilingSlopeZ = 0;
    bool portal = false;
    FloorCursor c = floorCursor(level, index);
    FloorFunction fn;
    while (nextFloorFunction(c, fn)) {
        if (!fn.complete || !fn.known) continue; // cut off by the table's end: the walk ends with it
        const uint16_t v = floorOperand(level, fn, 0);
        // Two signed bytes: 0xFE02 gives x = 2 and z = -2.
        const int16_t x = (int8_t)(v & 0xFF), z = (int8_t)(v >> 8);
        if (fn.code == kFdPortal) {
            shape.portalRoom = v;
            portal = true;
            shape.kind = kFdPortal;
        } else if (fn.code == kFdFloorSlope) {
            shape.floorSlopeX = x, shape.floorSlopeZ = z;
            shape.kind = kFdFloorSlope;
        } else if (fn.code == kFdCeilingSlope) {
            shape.ceilingSlopeX = x, shape.ceilingSlopeZ = z;
            shape.kind = kFdCeilingSlope;
        } else if (isFloorCorners(fn.code)) {
            shape.split = cornerSplit(fn.code);
            shape.kind = shape.split ? kFdFloorSplit1 : kFdFloorSplit0;
            decodeCornerWord(v, false, shape.floorCorners);
        } else if (isCeilingCorners(fn.code)) {
            // Leaves `kind` alone, unlike the floor corners, so a ceiling split does not hide the
            // group recorded before it.
            shape.ceilingSplit = cornerSplit(fn.code);
            decodeCornerWord(v, true, shape.ceilingCorners);
        }
    }
    return portal && c.ended;
}

void listFloorData(const Level &level, uint32_t index, FloorDataLineSink sink, void *context) {
    if (index == 0) {
        sink(context, 0.6f, 0.03f, "Null Floor index");
        return;
    }
    // One buffer serves all rows, so a sink that keeps the text beyond its call must copy it.
    char line[256];
    int n = 0;
    // Captures the row counter by reference, so each call gives the current row: 0.03 for the
    // first, 0.055 for the second.
    auto rowY = [&n] { return (float)(n + 1) * 0.025f + 0.005f; };
    FloorCursor c = floorCursor(level, index);
    FloorFunction fn;
    while (n < kVisibleRows && nextFloorFunction(c, fn)) {
        std::snprintf(line, sizeof line, "Floor op %d dop %d %s", fn.code, fn.header & 0xFF,
                      functionName(fn));
        sink(context, 0.6f, rowY(), line);
        ++n;
        for (uint32_t k = 0; k < triggerActionCount(fn) && n < kVisibleRows; ++k) {
            const uint16_t a = triggerAction(level, fn, k);
            // Bits 10 to 13 are the action and the low ten its parameter; the end flag is masked
            // off. 0x8405 gives action 1, "Camera Switch", with parameter 5.
            const int action = (a >> 10) & 0xF, parameter = a & 0x3FF;
            std::snprintf(line, sizeof line, "FDL op %d %s %d ", action, actionName(action), parameter);
            sink(context, 0.62f, rowY(), line);
            ++n;
        }
    }
}
