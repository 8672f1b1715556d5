// Frames that would show exactly what is already on screen are not drawn.
//
// Without a GPU every frame is paid for per pixel on the CPU: an idle window redrawing the
// same picture at the 60 fps cap would keep a core busy. So the loop still runs every step of
// every frame at the capped rate (input, easing, loads, animation, pacing), but a frame whose
// picture cannot differ from the previous one has its pixels fenced off (a zero scissor box, so
// the GL calls still happen and touch nothing) and is not swapped.
//
// Only a truly still scene is gated. A frame is drawn when
//   - something moves on its own (whatMoves): a load, a snapshot, a capture, the profiler graph,
//     held keys or buttons, an eased value that this frame's step will change (camera, message,
//     loading text, help panel, letterbox), living particles;
//   - the signature changed: the bytes of the state drawing reads, which take in the level's
//     items and camera whole, so animation, the character and the follow camera show as soon
//     as they change anything, with no list to extend;
//   - input arrived; on the frame after any of these (state changed after the draws shows a
//     frame later); and at least once a second.
// Forgetting is loud: with the audit on (tests/gl/app_redraw_test.cpp) every frame is drawn and
// a skipped frame whose picture differs from the one on screen is counted and reported.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

struct MainWindow;
struct Camera;
struct Level;
struct SimState;
struct ViewState;

// The camera's easing factor per frame.
constexpr float kCameraEasing = 0.128f;
// The loop's easing step: a tenth of the remaining way per frame.
inline float ease(float value, float target) { return value + (target - value) * 0.1f; }
// False once a step no longer changes the value (it may stop an ulp short of the target).
inline bool eases(float value, float target) { return ease(value, target) != value; }

// The bytes of the state drawing reads.
class FrameSignature {
  public:
    template <typename T> void add(const T &value) {
        static_assert(std::is_trivially_copyable_v<T>);
        addBytes(&value, sizeof value);
    }
    void addBytes(const void *data, size_t size) {
        const size_t at = bytes_.size();
        bytes_.resize(at + size);
        if (size) std::memcpy(bytes_.data() + at, data, size);
    }
    void clear() { bytes_.clear(); }
    bool operator==(const FrameSignature &other) const { return bytes_ == other.bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

struct RedrawInputs {
    FrameSignature signature;
    uint64_t eventsHandled = 0;   // running count of window and input events
    const char *moving = nullptr; // what moves on its own this frame; null in a still scene
};

// Checking the gate: every frame is drawn; before the swap its picture is read back and, when
// the gate skipped it, compared with the last picture the gate let through.
struct RedrawAudit {
    bool enabled = false;
    int64_t framesChecked = 0;
    int64_t missed = 0; // skipped frames whose picture differed from the one on screen
    std::vector<uint8_t> shown, picture;
};
extern RedrawAudit redrawAudit;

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

// What the level shows moving on its own (living particles), null when nothing; call it with
// the level's tables held (LevelReadGuard).
const char *whatMovesInLevel(const Level &level, const SimState &sim, const ViewState &view);
// What moves on its own in the whole program this frame, null in a still scene.
const char *whatMoves(const MainWindow &mainWindow);

// Gathers the inputs from the program's globals (call after the frame's key snapshot).
void gatherRedrawInputs(const MainWindow &mainWindow, RedrawInputs &inputs);

// Start of frame: decides, fences the pixels off when the frame is not drawn and tells the
// engine whether to swap. Before the swap: the audit's look at the picture. End of frame:
// lifts the fence.
void beginFrameDrawing(RedrawGate &gate, const MainWindow &mainWindow);
void auditFrameDrawing(const RedrawGate &gate, MainWindow &mainWindow);
void endFrameDrawing(const RedrawGate &gate);
