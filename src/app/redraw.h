// Frames that would show exactly what is already on screen are not drawn.
//
// Without a GPU every frame is paid for per pixel on the CPU: an idle window redrawing the
// same picture at the 60 fps cap would keep a core busy. So the loop still runs every step of
// every frame at the capped rate (input, easing, loads, pacing), but a frame whose picture
// cannot differ from the previous one has its pixels fenced off (a zero scissor box, so the
// GL calls still happen and touch nothing) and is not swapped.
//
// A frame's picture is a function of the state it starts with and the input it gets. The
// state that drawing reads is gathered into a signature; a frame is drawn when the signature
// differs from the previous frame's, when input arrived, when something that moves on its own
// is running (a load, the profiler graph, a snapshot, a capture), on the frame after any of
// those (state they change after the draws shows a frame later), and at least once a second.
// Anything new that changes the picture over time must be added to gatherRedrawInputs.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

struct MainWindow;

// The bytes of the state drawing reads.
class FrameSignature {
public:
    template <typename T> void add(const T &value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof value);
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    void clear() { bytes_.clear(); }
    bool operator==(const FrameSignature &other) const { return bytes_ == other.bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct RedrawInputs {
    FrameSignature signature;
    uint64_t eventsHandled = 0; // running count of window and input events
    bool busy = false;          // something on screen moves on its own this frame
};

struct RedrawGate {
    static constexpr int kRefreshFrames = 60; // the longest run of frames left undrawn
    FrameSignature previous;
    uint64_t previousEvents = 0;
    bool previousDrawnForActivity = true; // the first frame is always drawn
    int framesSinceDrawn = 0;
    bool drawing = true;
    RedrawInputs current; // this frame's, gathered by beginFrameDrawing (its storage is reused)
};

// Decides whether the frame with these inputs is drawn, and remembers them for the next one.
bool decideDrawing(RedrawGate &gate, const RedrawInputs &inputs);

// Gathers the inputs from the program's globals (call after the frame's key snapshot).
void gatherRedrawInputs(const MainWindow &mainWindow, RedrawInputs &inputs);

// Start of frame: decides, fences the pixels off when the frame is not drawn and tells the
// engine whether to swap. End of frame: lifts the fence.
void beginFrameDrawing(RedrawGate &gate, const MainWindow &mainWindow);
void endFrameDrawing(const RedrawGate &gate);
