// Floor data decoding: the walk over a sector's floor functions, for the heights and for the
// debug text. Every read goes through floorWord, so a list that runs off the table just ends.
#include "sim/floor_data.h"

#include <cstdio>

#include "level/level.h"

namespace {

constexpr uint16_t kEndFlag = 0x8000;
// Rows start 0.03 down and step 0.025: the fortieth is the last one inside the window, so a long
// hostile chain is not drawn line after line below it.
constexpr int kVisibleRows = 40;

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

bool isFloorCorners0(int f) { return f == 7 || f == 11 || f == 12; }
bool isFloorCorners1(int f) { return f == 8 || f == 13 || f == 14; }
bool isCeilingCorners0(int f) { return f == 9 || f == 15 || f == 16; }
bool isCeilingCorners1(int f) { return f == 10 || f == 17 || f == 18; }

// Trigger types 2 to 5 always carry a second action word, whatever the first one says.
bool triggerKeepsFirstAction(int type) { return type >= 2 && type <= 5; }

// Steps past a trigger's setup word and its action words; returns the index after them.
uint32_t skipTrigger(const Level &level, uint32_t at, int type) {
    const uint32_t count = (uint32_t)level.floorData.count();
    ++at; // the setup word
    bool first = true;
    while (at < count) {
        const uint16_t a = floorWord(level, at++);
        const bool last = (a & kEndFlag) && !(first && triggerKeepsFirstAction(type));
        first = false;
        if (last) break;
    }
    return at;
}

} // namespace

uint16_t floorWord(const Level &level, uint32_t index) {
    return index < (uint32_t)level.floorData.count() ? level.floorData[(int32_t)index] : 0;
}

void decodeCornerWord(uint16_t word, bool ceiling, int16_t corners[4]) {
    const int16_t t0 = word & 15, t1 = (word >> 4) & 15, t2 = (word >> 8) & 15, t3 = (word >> 12) & 15;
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
    shape.floorSlopeX = shape.floorSlopeZ = shape.ceilingSlopeX = shape.ceilingSlopeZ = 0;
    if (index == 0) return false;
    const uint32_t count = (uint32_t)level.floorData.count();
    bool portal = false;
    uint32_t at = index;
    // An operand cut off by the table's end ends the walk like a missing header does.
    uint16_t v = 0;
    auto operand = [&] {
        if (at >= count) return false;
        v = floorWord(level, at++);
        return true;
    };
    for (;;) {
        if (at >= count) return false;
        const uint16_t w = floorWord(level, at++);
        const int f = w & 0x1F;
        if (f == 1) {
            if (!operand()) return false;
            shape.portalRoom = v;
            portal = true;
            shape.kind = 1;
        } else if (f == 2 || f == 3) {
            if (!operand()) return false;
            const int16_t x = (int8_t)(v & 0xFF), z = (int8_t)(v >> 8);
            if (f == 2)
                shape.floorSlopeX = x, shape.floorSlopeZ = z;
            else
                shape.ceilingSlopeX = x, shape.ceilingSlopeZ = z;
            shape.kind = f;
        } else if (f == 4) {
            at = skipTrigger(level, at, (w >> 8) & 0x7F);
        } else if (isFloorCorners0(f) || isFloorCorners1(f)) {
            if (!operand()) return false;
            shape.kind = isFloorCorners0(f) ? 7 : 8;
            shape.split = isFloorCorners0(f) ? 0 : 1;
            decodeCornerWord(v, false, shape.floorCorners);
        } else if (isCeilingCorners0(f) || isCeilingCorners1(f)) {
            if (!operand()) return false;
            shape.ceilingSplit = isCeilingCorners0(f) ? 0 : 1;
            decodeCornerWord(v, true, shape.ceilingCorners);
        }
        if (w & kEndFlag) return portal;
    }
}

void listFloorData(const Level &level, uint32_t index, FloorDataLineSink sink, void *context) {
    if (index == 0) {
        sink(context, 0.6f, 0.03f, "Null Floor index");
        return;
    }
    const uint32_t count = (uint32_t)level.floorData.count();
    const bool laterFunctions = level.generation >= 3;
    char line[256];
    int n = 0;
    auto rowY = [&n] { return (float)(n + 1) * 0.025f + 0.005f; };
    uint32_t at = index;
    for (;;) {
        if (at >= count || n >= kVisibleRows) return;
        const uint16_t w = floorWord(level, at++);
        const int f = w & 0x1F, s = (w >> 8) & 0x7F;
        const char *name = "unknown";
        if (f == 1 || f == 2 || f == 3) {
            ++at;
            name = f == 1 ? "Sector Change" : (f == 2 ? "Floor Slope" : "Ceil Slope");
        } else if (f == 4) {
            ++at;
            name = triggerName(s);
        } else if (f == 5) {
            name = "Kill Lara";
        } else if (f == 6) {
            name = "Climbable Wall";
        } else if (laterFunctions && (isFloorCorners0(f) || isFloorCorners1(f))) {
            ++at;
            name = "FloorAdj";
        } else if (laterFunctions && (isCeilingCorners0(f) || isCeilingCorners1(f))) {
            ++at;
            name = "CeilAdj";
        } else if (laterFunctions && f == 19) {
            name = "MonkeySwing";
        }
        std::snprintf(line, sizeof line, "Floor op %d dop %d %s", f, w & 0xFF, name);
        sink(context, 0.6f, rowY(), line);
        ++n;
        if (f == 4) {
            bool first = true;
            while (at < count && n < kVisibleRows) {
                const uint16_t a = floorWord(level, at++);
                const int action = (a >> 10) & 0xF, parameter = a & 0x3FF;
                std::snprintf(line, sizeof line, "FDL op %d %s %d ", action, actionName(action), parameter);
                sink(context, 0.62f, rowY(), line);
                ++n;
                const bool last = (a & kEndFlag) && !(first && triggerKeepsFirstAction(s));
                first = false;
                if (last) break;
            }
        }
        if (w & kEndFlag) return;
    }
}
