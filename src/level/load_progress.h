// What a running load tells the shell: its latest status text and whether the format check
// accepted the file. The worker writes it; the main loop reads it once a frame and shows it.
#pragma once

#include <atomic>
#include <cstdint>

struct LoadProgress {
    std::atomic<const char *> text{nullptr}; // static storage: the status line keeps the pointer
    std::atomic<int32_t> frames{0};          // how long the text stays in
    std::atomic<uint32_t> serial{0};         // bumped by every report, so a repeated text shows again
    std::atomic<uint8_t> accepted{0};        // set when the format check accepted a file
};

// Reports a step of the load. A load without a listener (the command line, tests) reports
// to nobody.
inline void reportProgress(LoadProgress *progress, const char *text, int32_t frames = 120) {
    if (!progress) return;
    progress->text.store(text);
    progress->frames.store(frames);
    progress->serial.fetch_add(1, std::memory_order_release);
}
