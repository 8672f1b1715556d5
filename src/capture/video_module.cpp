// The program's side of the video module: found and mapped once, at the first recording.
#include "capture/video_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "io/files.h"

#ifndef VANTOLEX_LIBDIR
#define VANTOLEX_LIBDIR "/usr/local/lib/vantolex"
#endif

namespace {
std::once_flag g_loadOnce;
const VideoModuleEntries *g_entries = nullptr;
std::string g_loadError;

void loadModule() {
    // Only these places: next to the program (a build), the library folder of the install the
    // program is in (wherever that prefix was moved), the one it was configured for. A path
    // from the environment would let anyone who can set it run their code inside the viewer.
    const std::vector<std::string> candidates =
        installedFileCandidates(kVideoModuleName, "lib/vantolex", VANTOLEX_LIBDIR);
    std::string reasons;
    for (const std::string &path : candidates) {
        if (access(path.c_str(), R_OK) != 0) continue;
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            reasons += std::string(reasons.empty() ? "" : "; ") + (why ? why : path);
            continue;
        }
        auto entry = reinterpret_cast<VideoModuleEntryPoint>(dlsym(handle, "vantolexVideoModule"));
        const VideoModuleEntries *entries = entry ? entry() : nullptr;
        if (entries && entries->version == kVideoModuleVersion) {
            g_entries = entries; // kept mapped for the rest of the run
            return;
        }
        dlclose(handle);
        reasons += std::string(reasons.empty() ? "" : "; ") + path + " is not this program's video module";
    }
    g_loadError = "video recording is not installed (" + std::string(kVideoModuleName) +
                  (reasons.empty() ? " not found" : ": " + reasons) + ")";
}

const VideoModuleEntries *videoModule(std::string &error) {
    std::call_once(g_loadOnce, loadModule);
    if (!g_entries) error = g_loadError;
    return g_entries;
}
} // namespace

bool openVideoWriter(VideoWriter &writer, const std::string &path, VideoCodec codec, int32_t width,
                     int32_t height, int32_t framesPerSecond, std::string &error) {
    const VideoModuleEntries *m = videoModule(error);
    return m && m->open(writer, path, codec, width, height, framesPerSecond, error);
}

bool writeVideoFrame(VideoWriter &writer, const uint8_t *rgba, std::string &error) {
    const VideoModuleEntries *m = videoModule(error);
    return m && m->write(writer, rgba, error);
}

bool closeVideoWriter(VideoWriter &writer, std::string &error) {
    // Nothing was opened without the module.
    if (!writer.state) return true;
    const VideoModuleEntries *m = videoModule(error);
    return m && m->close(writer, error);
}
