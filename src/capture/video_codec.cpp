// The names of the video codecs, as the command line and the messages give them.
#include "capture/video_writer.h"

#include <cstring>

bool parseVideoCodec(const char *name, VideoCodec &codec) {
    if (!name) return false;
    if (std::strcmp(name, "mjpeg") == 0) return codec = VideoCodec::Mjpeg, true;
    if (std::strcmp(name, "h264") == 0) return codec = VideoCodec::H264, true;
    if (std::strcmp(name, "raw") == 0) return codec = VideoCodec::Raw, true;
    return false;
}

const char *videoCodecName(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::Mjpeg: return "mjpeg";
    case VideoCodec::H264: return "h264";
    case VideoCodec::Raw: return "raw";
    }
    return "?";
}
