// Recording the view to AVI (F9 at 30 frames a second, F10 at 60) and screenshots (F11): the
// engine's capture hooks. Frames are read back on the main thread and compressed and written
// by a worker, through a bounded queue that makes the main thread wait rather than drop one.
#pragma once

#include <cstdint>
#include <string>

#include "capture/video_writer.h"

struct Engine;

struct CaptureSettings {
    VideoCodec codec = VideoCodec::Mjpeg; // --video-codec
    std::string folder;                   // where files go; empty: the working directory
    // Shows a status line; the text has static storage. Null: messages go nowhere.
    void (*showStatus)(const char *text) = nullptr;
};
extern CaptureSettings captureSettings;

// Fills in the engine's capture hooks.
void installCaptureHooks();

// F9 / F10: stops a running recording (whatever its rate), else starts one at `rate`.
void toggleVideoCapture(Engine &engine, int rate);
// End of every frame, before the swap: saves a screenshot asked for, counts the frame and
// hands it to the recording when due.
void captureVideoFrame(Engine &engine);
void stopVideoCapture(Engine &engine);
// F11: the next drawn frame (the one the key press brings) as ScreenShot_NNNN.bmp.
void takeScreenshot(Engine &engine);

// At 30 frames a second only every second rendered frame is recorded (the odd ones are not).
bool captureFrameDue(uint32_t frameCounter, int rate);
