// The bounded frame queue.
#include "capture/frame_queue.h"

// Frames pass through one deque guarded by mutex_, and emptied buffers can travel back through a
// second list under the same lock. A single condition variable serves both waiting sides, hence
// notify_all: notify_one might wake a thread whose own condition still fails.
bool FrameQueue::push(std::vector<uint8_t> &&frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || frames_.size() < capacity_; });
    if (closed_) return false;
    frames_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

bool FrameQueue::pop(std::vector<uint8_t> &frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !frames_.empty(); });
    // An empty deque after the wait means closed, so frames queued before close are still handed
    // out first.
    if (frames_.empty()) return false;
    frame = std::move(frames_.front());
    frames_.pop_front();
    changed_.notify_all();
    return true;
}

void FrameQueue::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::vector<uint8_t> FrameQueue::takeSpare() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.empty()) return {};
    std::vector<uint8_t> buffer = std::move(spares_.back());
    spares_.pop_back();
    return buffer;
}

void FrameQueue::giveSpare(std::vector<uint8_t> &&buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.size() < capacity_ + 1) spares_.push_back(std::move(buffer));
}

size_t FrameQueue::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}
