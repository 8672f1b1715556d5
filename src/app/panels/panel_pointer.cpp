// The panels' pointer queue: moves coalesce, button changes never do.
#include "app/panels/panel_pointer.h"

namespace {
// The state a new event builds on: the newest queued one, or the last shown when none waits, so
// held buttons carry over.
const PointerState &lastState(const PointerQueue &q) { return q.count > 0 ? q.states[q.count - 1] : q.shown; }

void push(PointerQueue &q, const PointerState &state) {
    // When full, the oldest state makes room; each state holds the whole button mask, so later
    // ones stay complete.
    if (q.count == PointerQueue::kCapacity) {
        for (int i = 1; i < q.count; ++i)
            q.states[i - 1] = q.states[i];
        --q.count;
    }
    q.states[q.count++] = state;
}

// An unknown button gives 0, which changes no mask, so no press is queued.
int buttonBit(int button) { return button == 1 ? 1 : button == 2 ? 2 : button == 3 ? 4 : 0; }
} // namespace

void queuePointerMove(PointerQueue &q, int x, int y) {
    const PointerState &last = lastState(q);
    if (last.x == x && last.y == y) return;
    // A move after a move replaces it; after a button change it waits its own frame.
    if (q.count > 0 && !q.states[q.count - 1].buttonChange) {
        q.states[q.count - 1].x = x, q.states[q.count - 1].y = y;
        return;
    }
    push(q, {x, y, last.buttons, false});
}

void queuePointerButton(PointerQueue &q, int button, bool down, int x, int y) {
    queuePointerMove(q, x, y);
    const int last = lastState(q).buttons, bit = buttonBit(button);
    // With left held (1), pressing right (bit 4) gives 5; releasing left then gives 4.
    const int buttons = down ? last | bit : last & ~bit;
    if (buttons == last) return;
    push(q, {x, y, buttons, true});
}

PointerState nextPointerState(PointerQueue &q) {
    if (q.count == 0) return q.shown;
    q.shown = q.states[0];
    --q.count;
    for (int i = 0; i < q.count; ++i)
        q.states[i] = q.states[i + 1];
    return q.shown;
}
