// The interface between the program and the video module (libvantolex-video.so), which holds
// the AVI writer and the video libraries it needs. The program maps it at its first recording.
#pragma once

#include "capture/video_writer.h"

#include <string>

constexpr int kVideoModuleVersion = 1;

struct VideoModuleEntries {
    int version;
    bool (*open)(VideoWriter &, const std::string &, VideoCodec, int32_t, int32_t, int32_t, std::string &);
    bool (*write)(VideoWriter &, const uint8_t *, std::string &);
    bool (*close)(VideoWriter &, std::string &);
};

// The module's one exported symbol.
extern "C" const VideoModuleEntries *vantolexVideoModule();
using VideoModuleEntryPoint = const VideoModuleEntries *(*)();

// The file name of the module, looked for next to the program and then in the install's
// library folder.
constexpr const char kVideoModuleName[] = "libvantolex-video.so";
