// The panels' pointer queue: every button change is seen in a frame of its own, a press after a
// frame with the pointer already on its spot, and moves never pile up.
#include "app/panels/panel_pointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The states the next frames see until the queue is empty.
std::vector<PointerState> drain(PointerQueue &q) {
    std::vector<PointerState> frames;
    while (pointerQueued(q))
        frames.push_back(nextPointerState(q));
    return frames;
}
} // namespace

TEST(PanelPointer, EachChangeGetsItsOwnFrame) {
    struct Case {
        const char *name;
        void (*events)(PointerQueue &);
        std::vector<PointerState> frames;
    } cases[] = {
        {"a click on the spot the pointer rests on: press, then release",
         [](PointerQueue &q) {
             queuePointerButton(q, 1, true, 0, 0);
             queuePointerButton(q, 1, false, 0, 0);
         },
         {{0, 0, 1, true}, {0, 0, 0, true}}},
        {"a move and a click in one frame: the move comes first, alone",
         [](PointerQueue &q) {
             queuePointerMove(q, 40, 10);
             queuePointerButton(q, 1, true, 50, 12);
             queuePointerButton(q, 1, false, 50, 12);
         },
         {{50, 12, 0, false}, {50, 12, 1, true}, {50, 12, 0, true}}},
        {"a drag: moves between the press and the release keep the button held",
         [](PointerQueue &q) {
             queuePointerButton(q, 1, true, 0, 0);
             queuePointerMove(q, 5, 0);
             queuePointerMove(q, 9, 0);
             queuePointerButton(q, 1, false, 9, 0);
         },
         {{0, 0, 1, true}, {9, 0, 1, false}, {9, 0, 0, true}}},
        {"right and middle buttons are bits of their own; a repeated press adds nothing",
         [](PointerQueue &q) {
             queuePointerButton(q, 3, true, 0, 0);
             queuePointerButton(q, 2, true, 0, 0);
             queuePointerButton(q, 2, true, 0, 0);
             queuePointerButton(q, 3, false, 0, 0);
         },
         {{0, 0, 4, true}, {0, 0, 6, true}, {0, 0, 2, true}}},
    };
    for (const Case &c : cases) {
        PointerQueue q;
        c.events(q);
        EXPECT_EQ(drain(q), c.frames) << c.name;
        // With nothing queued the last state stays.
        EXPECT_EQ(nextPointerState(q), c.frames.back()) << c.name;
    }
}

TEST(PanelPointer, AFloodKeepsTheNewestChanges) {
    PointerQueue q;
    for (int i = 0; i < 100; ++i) {
        queuePointerButton(q, 1, true, i, 0);
        queuePointerButton(q, 1, false, i, 0);
    }
    const std::vector<PointerState> frames = drain(q);
    ASSERT_EQ(frames.size(), static_cast<size_t>(PointerQueue::kCapacity));
    EXPECT_EQ(frames.back(), (PointerState{99, 0, 0, true})); // the button ends up, where it was let go
}
