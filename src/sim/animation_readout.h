// The animation inspector's list of one animation, and the character's animation read-out over
// the view (the state it plays, the states it may change to, the log of the last commands).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommandLog;
struct Level;

// The row height of the debug read-outs (animation state, floor data), in view heights.
constexpr float kDebugTextRow = 0.025f;

// What the inspector shows for one animation: the caption above the list and the list's lines.
struct AnimationInspectorList {
    std::string caption;
    std::vector<std::string> lines;
};

// Lists animation `p`: its header, its state changes with their dispatches, its commands. The
// caller holds the level's tables. A position outside the table (or an empty table) lists only
// "Total Commands": the other header lines describe an animation that is not there. State
// changes and dispatches past their tables are left out; a command past the end of the command
// table, or one whose operands are cut off by it, lists "error off end of animcommands".
void fillAnimationInspector(const Level &level, int32_t p, AnimationInspectorList &list);

// One text of the read-out: its top-left corner in fractions of the view, colour, characters.
struct ReadoutText {
    float x = 0, y = 0;
    float colour[4] = {0, 0, 0, 1};
    std::string text;
};

// This frame's texts of the read-out for the item (none unless `show`), with the
// command log while its watchdog runs. Lines that would run off the bottom of the view are left
// out. The caller holds the level's tables.
void characterAnimationReadout(const Level &level, const CommandLog &log, bool show, int32_t itemIndex,
                               std::vector<ReadoutText> &texts);

// True while the read-out changes by itself from frame to frame: the text is on and the
// watchdog counts, or the character's cycle frame runs on.
bool animationReadoutChanges(const Level &level, const CommandLog &log, bool shown);
