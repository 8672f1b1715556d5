// An AVI file of one video stream, written through libavformat (OpenDML past 1 GiB): MJPEG
// frames compressed by libjpeg-turbo, H.264 by libx264 through libavcodec, or raw frames.
// Not thread-bound: the recording's worker owns one from open to close.
#pragma once

#include <cstdint>
#include <string>

enum class VideoCodec { Mjpeg, H264, Raw };

// "mjpeg", "h264" or "raw"; false for anything else.
bool parseVideoCodec(const char *name, VideoCodec &codec);
const char *videoCodecName(VideoCodec codec);

struct VideoWriterState;

struct VideoWriter {
    VideoWriterState *state = nullptr;
    int32_t width = 0, height = 0; // of the frames handed in
    int64_t framesWritten = 0;
};

// Creates the file and its stream at `framesPerSecond` (scale 1024, rate fps x 1024). False with
// the reason in `error` when the file or the stream cannot be made; nothing is left open then.
bool openVideoWriter(VideoWriter &writer, const std::string &path, VideoCodec codec, int32_t width,
                     int32_t height, int32_t framesPerSecond, std::string &error);
// Appends one frame given as glReadPixels leaves it in GL_RGBA: bottom row first, R G B A.
// False with the reason when it cannot be written (a full disk); the file stays open for close.
bool writeVideoFrame(VideoWriter &writer, const uint8_t *rgba, std::string &error);
// Flushes the encoder, writes the index and closes the file, which then plays up to the last
// frame written. False with the reason when the end could not be written.
bool closeVideoWriter(VideoWriter &writer, std::string &error);
