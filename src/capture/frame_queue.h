// The hand-over of captured frames from the main thread to the encoding worker: a bounded
// queue whose producer waits when it is full, so no frame the recording promised is dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class FrameQueue {
  public:
    explicit FrameQueue(size_t capacity) : capacity_(capacity ? capacity : 1) {}

    // Waits while `capacity` frames are queued; false (and the frame dropped) once closed.
    bool push(std::vector<uint8_t> &&frame);
    // Waits for a frame; false when the queue is closed and empty.
    bool pop(std::vector<uint8_t> &frame);
    // No more frames: wakes both sides. Frames already queued can still be popped.
    void close();
    // A buffer the consumer has finished with, for the producer to fill again (saves a
    // 3.6 MB allocation per 1280 x 720 frame); empty when none is spare.
    std::vector<uint8_t> takeSpare();
    void giveSpare(std::vector<uint8_t> &&buffer);
    size_t size();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> frames_;
    std::vector<std::vector<uint8_t>> spares_;
    size_t capacity_;
    bool closed_ = false;
};
