// --thumbnail: one level's picture under a wall-clock limit, as file managers call it. A file
// manager waits on its thumbnailer: whatever the file holds, the command ends within the limit.
#include "app/cli/thumbnail.h"

#include "app/cli/preview_renderer.h"
#include "capture/png.h"
#include "io/files.h"
#include "level/load_driver.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {
constexpr int kTimeLimitMs = 10000;

// The environment variable VX_THUMBNAIL_LIMIT_MS=n shortens the limit (never lengthens it), so a
// test can see the limit end the work.
std::chrono::milliseconds timeLimit() {
    const char *asked = std::getenv("VX_THUMBNAIL_LIMIT_MS");
    const long ms = asked ? std::strtol(asked, nullptr, 10) : kTimeLimitMs;
    return std::chrono::milliseconds(ms > 0 && ms < kTimeLimitMs ? ms : kTimeLimitMs);
}

// Ends the process with exit code 1 once the limit has passed, unless the picture has been put
// in place by then. Putting it in place holds `lock`, so the watchdog never ends the process
// halfway through it and never after it.
class Watchdog {
  public:
    Watchdog()
        : thread_([this] {
              std::unique_lock<std::mutex> held(lock);
              if (woken_.wait_for(held, timeLimit(), [this] { return finished; })) return;
              std::fprintf(stderr, "vantolex: --thumbnail took longer than %.3g s: stopped\n",
                           timeLimit().count() / 1000.0);
              std::fflush(stderr);
              _exit(1);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> held(lock);
            finished = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    std::mutex lock;
    bool finished = false; // under `lock`

  private:
    std::condition_variable woken_;
    std::thread thread_;
};

bool parseSize(const char *text, int32_t &size) {
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 4096) return false;
    size = static_cast<int32_t>(value);
    return true;
}
} // namespace

int runThumbnailCommand(int argc, char **argv, int first, bool verbose) {
    if (argc - first - 1 != 3) {
        std::fprintf(stderr, "vantolex: --thumbnail wants IN OUT SIZE\n");
        return 2;
    }
    const std::string in = argv[first + 1], out = argv[first + 2];
    int32_t size = 0;
    if (in.empty() || out.empty() || !parseSize(argv[first + 3], size)) {
        std::fprintf(stderr, "vantolex: --thumbnail wants IN OUT SIZE (SIZE 1 to 4096), not %s %s %s\n",
                     argv[first + 1], argv[first + 2], argv[first + 3]);
        return 2;
    }
    Watchdog watchdog;
    // Refused before any GL is made: a FIFO or a folder would otherwise be waited on.
    const std::string unreadable = whyUnreadable(ByteString(in.c_str()));
    if (!unreadable.empty()) {
        std::fprintf(stderr, "vantolex: %s\n", cannotOpenMessage(in, unreadable).c_str());
        return 1;
    }
    std::string error;
    PreviewRendererPtr renderer = openPreviewRenderer(size, verbose, error);
    if (!renderer) {
        std::fprintf(stderr, "vantolex: no picture of %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    PreviewPicture picture = renderLevelPreview(*renderer, in);
    if (!picture.loaded) {
        std::fprintf(stderr, "vantolex: %s: %s\n", in.c_str(), picture.reason.c_str());
        return 1;
    }
    std::lock_guard<std::mutex> held(watchdog.lock);
    if (!writePng32(out, size, size, picture.rgba.data(), &error)) {
        std::fprintf(stderr, "vantolex: cannot write the thumbnail %s\n", error.c_str());
        return 1;
    }
    watchdog.finished = true; // what is left is tear-down
    return 0;
}
