// The pointer as the panels see it: one state per frame. Dear ImGui reads a button only as it is
// at the start of a frame, so a press and its release between two frames, or a move and a press,
// would blur into one state; queued, each change gets a frame of its own, and a press is seen
// where the pointer was, after a frame with the pointer already there (a widget must be hovered
// in the frame before it takes a press).
#pragma once

// Buttons are the window's bits: bit 0 left, bit 1 middle, bit 2 right.
struct PointerState {
    int x = 0, y = 0;
    int buttons = 0;
    bool buttonChange = false; // this state is a press or a release, not a move
    bool operator==(const PointerState &) const = default;
};

struct PointerQueue {
    static constexpr int kCapacity = 16; // a stalled frame's events; older ones are dropped
    PointerState states[kCapacity];
    int count = 0;
    PointerState shown; // what the last frame saw
};

void queuePointerMove(PointerQueue &queue, int x, int y);
// `button`: 1 left, 2 middle, 3 right.
void queuePointerButton(PointerQueue &queue, int button, bool down, int x, int y);
// The state of the next frame: the oldest queued one, else the last shown.
PointerState nextPointerState(PointerQueue &queue);
inline bool pointerQueued(const PointerQueue &queue) { return queue.count > 0; }
