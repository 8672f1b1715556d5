// The animation inspector's list of one animation, and the character's animation read-out over
// the view.
#include "sim/animation_readout.h"

#include "base/format.h"
#include "level/level.h"
#include "sim/animation.h"

namespace {
// Operand words after an opcode, as the inspector reads them.
int inspectorOperands(int16_t op) {
    switch (op) {
    case 1: return 3;
    case 2:
    case 5:
    case 6: return 2;
    default: return 0;
    }
}

void addText(std::vector<ReadoutText> &texts, float x, float y, float r, float g, float b, std::string text) {
    if (y + kDebugTextRow > 1.0f) return; // a row needs that much room below its top
    ReadoutText t;
    t.x = x, t.y = y;
    t.colour[0] = r, t.colour[1] = g, t.colour[2] = b, t.colour[3] = 1;
    t.text = std::move(text);
    texts.push_back(std::move(t));
}
} // namespace

void fillAnimationInspector(const Level &level, int32_t p, AnimationInspectorList &list) {
    list.caption = formatString("Animation %d", p);
    list.lines.clear();
    auto add = [&list](std::string line) { list.lines.push_back(std::move(line)); };
    const int32_t words = level.animCommands.count();
    add(formatString("Total Commands %d", words));
    // The rest describes animation p; outside the table there is none to describe.
    if (!level.animations.inRange(p)) return;
    const Animation &a = level.animations[p];
    add(formatString("Frame Start = %d", a.frameStart));
    add(formatString("Frame End = %d", a.frameEnd));
    add(formatString("Frame Offset = %u", a.frameOffset));
    add(formatString("Next Anim = %d", a.nextAnimation));
    add(formatString("Next Anim Frame = %d", a.nextFrame));
    add(formatString("Num Commands=%d", a.commandCount));

    for (int32_t s = 0; s < a.stateChangeCount; ++s) {
        const int32_t si = a.stateChangeIndex + s;
        if (!level.stateChanges.inRange(si)) break; // a range that runs past the table ends there
        const StateChange &change = level.stateChanges[si];
        add(formatString("State ID:%d", change.stateId));
        for (int32_t d = 0; d < change.dispatchCount; ++d) {
            const int32_t di = change.firstDispatch + d;
            if (!level.animDispatches.inRange(di)) break;
            const AnimDispatch &dispatch = level.animDispatches[di];
            add(formatString(" Next Anim %d Next Frame %d", dispatch.nextAnimation, dispatch.nextFrame));
        }
    }

    if (a.commandCount != 0) add(formatString("Command Offset=%d", a.commandIndex));
    int32_t c = a.commandIndex;
    for (int32_t i = 0; i < a.commandCount; ++i) {
        std::string label = "Unknown";
        int16_t op = 0;
        if (c >= words) {
            label = "error off end of animcommands";
        } else {
            op = level.animCommands[c++];
            const int operands = inspectorOperands(op);
            if (c + operands > words) {
                // The table ends inside this command: its operands are not there to show.
                label = "error off end of animcommands";
                c = words;
            } else {
                const int16_t *operand = level.animCommands.data() + c;
                c += operands;
                switch (op) {
                case 1: label = "Pos xyz Ref"; break;
                case 2: label = "Pos xz Ref"; break;
                case 3:
                case 4: label = "Slave Anim "; break;
                // The second operand word comes first in both lines.
                case 5: label = formatString("Play Sound %d %d", operand[1], operand[0]); break;
                case 6: label = formatString("Misc Action: %d %d", operand[1], operand[0]); break;
                default: break;
                }
            }
        }
        add(formatString("op %d %s", op, label.c_str()));
    }
}

void characterAnimationReadout(const Level &level, const CommandLog &log, bool show, int32_t itemIndex,
                               std::vector<ReadoutText> &texts) {
    texts.clear();
    if (!level.items.inRange(itemIndex)) return;
    const Item &item = level.items[itemIndex];
    // An animation index the table does not hold is treated like "no animation".
    if (!level.animations.inRange(item.currentAnimation)) return;
    const Animation &a = level.animations[item.currentAnimation];

    if (show) {
        for (int32_t i = 0; i < a.stateChangeCount; ++i) {
            const int32_t si = a.stateChangeIndex + i;
            if (!level.stateChanges.inRange(si)) break;
            const std::string line = formatString("Avail State %d ", level.stateChanges[si].stateId);
            const float row = static_cast<float>(i + 2) * kDebugTextRow;
            // The shadow first, then the text over it, up and left by two thousandths.
            addText(texts, 0.0025f, row + 0.007f, 0, 0, 0, line);
            addText(texts, 0.0005f, row + 0.005f, 0.2f, 0.2f, 0.7f, line);
        }
    }

    if (log.watchdog != 0 && show) {
        addText(texts, 0.5f, 0.75f, 0, 0.7f, 0.5f, formatString("AnimCom Watchdog: %d", log.watchdog));
        const int32_t lines = log.count < kCommandLogLines ? log.count : kCommandLogLines;
        for (int32_t n = 0; n < lines; ++n)
            addText(texts, 0.5f, static_cast<float>(n + 1) * kDebugTextRow + 0.75f, 0, 0.7f, 0.5f,
                    log.lines[n]);
    }

    if (show) {
        const std::string state =
            formatString("AnimState %d frame %d framerate %d CycleFrame %d Animation %d NextAnim %d \n"
                         "LastFrame %d Speed %3.3f Accel %3.3f",
                         a.stateId, item.currentFrame, a.frameRate, item.cycleFrame, item.currentAnimation,
                         a.nextAnimation, a.frameEnd, static_cast<double>(item.speed),
                         static_cast<double>(item.acceleration));
        addText(texts, 0.0025f, 0.007f, 0, 0, 0, state);
        addText(texts, 0.0005f, 0.005f, 0.7f, 0.7f, 0, state);
    }
}

bool animationReadoutChanges(const Level &level, const CommandLog &log, bool shown) {
    if (!shown) return false;
    if (log.watchdog != 0) return true;
    const int32_t character = itemIndexByType(level, 0);
    if (!level.items.inRange(character)) return false;
    const int32_t current = level.items[character].currentAnimation;
    // The cycle frame counts every tick unless the animation is frozen (no next animation).
    return level.animations.inRange(current) &&
           level.animations.inRange(level.animations[current].nextAnimation);
}
