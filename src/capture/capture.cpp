// The recording session and the screenshot key.
#include "capture/capture.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "capture/bmp.h"
#include "capture/file_series.h"
#include "capture/frame_queue.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/profiler.h"

CaptureSettings captureSettings;

namespace {

// Frames in flight between the read-back and the encoder: enough to ride out one slow frame of
// the encoder, small enough that a 1280 x 720 recording holds about 15 MB.
constexpr size_t kQueuedFrames = 4;

struct Recording {
    int rate = 0;
    std::string path, name;
    VideoWriter writer;
    FrameQueue queue{kQueuedFrames};
    std::thread worker;
    std::atomic<bool> failed{false}; // set by the worker after `failure` is written
    std::string failure;
    int32_t width = 0, height = 0;
};

uint32_t frameCounter = 0;
bool screenshotPending = false; // F11 was pressed; saved at the end of the next drawn frame

void status(const char *text) {
    if (captureSettings.showStatus) captureSettings.showStatus(text);
}

template <typename... Args> const char *format(char (&buffer)[256], const char *pattern, Args... args) {
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

const char *baseName(const std::string &path) {
    const size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

void encodeFrames(Recording *r) {
    std::vector<uint8_t> frame;
    while (r->queue.pop(frame)) {
        // After a failure the frames are taken and let go, so the main thread never waits on
        // a queue nobody empties; it stops the recording at its next frame.
        if (!r->failed.load(std::memory_order_relaxed)) {
            std::string error;
            if (!writeVideoFrame(r->writer, frame.data(), error)) {
                r->failure = error;
                r->failed.store(true, std::memory_order_release);
            }
        }
        r->queue.giveSpare(std::move(frame));
    }
}

Recording *running(const Engine &engine) { return static_cast<Recording *>(engine.videoCapture); }

void finish(Engine &engine, const char *why) {
    Recording *r = running(engine);
    if (!r) return;
    engine.videoCapture = nullptr;
    r->queue.close();
    if (r->worker.joinable()) r->worker.join();
    std::string error;
    const bool closed = closeVideoWriter(r->writer, error);
    char text[256];
    if (r->failed.load(std::memory_order_acquire))
        status(format(text, "Recording stopped: %s (%s kept up to frame %lld)", r->failure.c_str(),
                      r->name.c_str(), static_cast<long long>(r->writer.framesWritten)));
    else if (!closed)
        status(format(text, "Recording stopped: %s", error.c_str()));
    else if (why)
        status(format(text, "Recording stopped: %s (%s, %lld frames)", why, r->name.c_str(),
                      static_cast<long long>(r->writer.framesWritten)));
    else
        status(format(text, "Saved %s (%lld frames)", r->name.c_str(),
                      static_cast<long long>(r->writer.framesWritten)));
    delete r;
}

// The view as drawn into the back buffer, before the swap.
void readView(const Engine &engine, uint8_t *pixels) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(engine.width), static_cast<GLsizei>(engine.height), GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
}

void saveScreenshot(Engine &engine);

} // namespace

void installCaptureHooks() {
    engineCaptureHooks.toggleVideo = toggleVideoCapture;
    engineCaptureHooks.videoFrame = captureVideoFrame;
    engineCaptureHooks.stopVideo = stopVideoCapture;
    engineCaptureHooks.screenshot = takeScreenshot;
}

bool captureFrameDue(uint32_t counter, int rate) { return rate != 0 && !(rate == 30 && (counter & 1) != 0); }

void toggleVideoCapture(Engine &engine, int rate) {
    if (running(engine)) {
        finish(engine, nullptr);
        return;
    }
    char text[256];
    const std::string path = nextSeriesName(captureSettings.folder, "VideoCapture", ".avi");
    if (path.empty()) {
        status("Cannot record: no free VideoCapture file name");
        return;
    }
    auto *r = new Recording;
    r->rate = rate;
    r->path = path;
    r->name = baseName(path);
    r->width = static_cast<int32_t>(engine.width);
    r->height = static_cast<int32_t>(engine.height);
    std::string error;
    if (!openVideoWriter(r->writer, path, captureSettings.codec, r->width, r->height, rate, error)) {
        status(format(text, "Cannot record %s: %s", r->name.c_str(), error.c_str()));
        delete r;
        return;
    }
    r->worker = std::thread(encodeFrames, r);
    engine.videoCapture = r;
    status(format(text, "Recording %s (%d fps, %s)", r->name.c_str(), rate,
                  videoCodecName(captureSettings.codec)));
}

void captureVideoFrame(Engine &engine) {
    const uint32_t counter = ++frameCounter;
    if (screenshotPending && engine.presentFrame) saveScreenshot(engine);
    Recording *r = running(engine);
    if (!r) return;
    if (r->failed.load(std::memory_order_acquire)) {
        finish(engine, nullptr);
        return;
    }
    if (!captureFrameDue(counter, r->rate)) return;
    if (static_cast<int32_t>(engine.width) != r->width || static_cast<int32_t>(engine.height) != r->height) {
        finish(engine, "the view changed size");
        return;
    }
    VX_PROFILE_SCOPE("EncodeVideoFrame");
    const size_t bytes = static_cast<size_t>(r->width) * static_cast<size_t>(r->height) * 4;
    std::vector<uint8_t> frame = r->queue.takeSpare();
    frame.resize(bytes);
    // A running recording keeps every frame drawn (the redraw gate counts it as motion), so the
    // back buffer holds this frame's picture.
    readView(engine, frame.data());
    r->queue.push(std::move(frame));
}

void stopVideoCapture(Engine &engine) { finish(engine, nullptr); }

void takeScreenshot(Engine &) {
    // The picture is read at the end of this frame, from the frame just drawn: the front buffer
    // cannot be read back on every driver (Mesa's software one gives nothing), and the back
    // buffer holds no picture at the start of a frame.
    screenshotPending = true;
}

namespace {

void saveScreenshot(Engine &engine) {
    screenshotPending = false;
    char text[256];
    const std::string path = nextSeriesName(captureSettings.folder, "ScreenShot", ".bmp");
    if (path.empty()) {
        status("Cannot save a screenshot: no free ScreenShot file name");
        return;
    }
    const int32_t w = static_cast<int32_t>(engine.width), h = static_cast<int32_t>(engine.height);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    readView(engine, pixels.data());
    std::string error;
    if (!writeBmp32(path, w, h, pixels.data(), &error))
        status(format(text, "Cannot save %s: %s", baseName(path), error.c_str()));
    else
        status(format(text, "Saved %s", baseName(path)));
}

} // namespace
