// The AVI writer over libavformat, with the three frame encoders. Built as a module of its own
// (libvantolex-video.so) that the program loads at its first recording: the video libraries
// take longer to map at start-up than the window takes to open.
#include "capture/video_writer.h"
#include "capture/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>

// Turns bottom-up RGBA frames into a one-stream AVI file and exports open, write and close as a
// table of function pointers. Open builds the state and hands it to the writer only once the
// header is written. Write sends each frame down one of three routes, JPEG compression, a channel
// swap or YUV conversion with an encoder, and all of them end in writePacket. Close drains the
// encoder, writes the trailer, frees the state and then patches the header on disk.
struct VideoWriterState {
    VideoCodec codec = VideoCodec::Mjpeg;
    AVFormatContext *format = nullptr;
    AVStream *stream = nullptr;
    AVCodecContext *encoder = nullptr; // H.264 only
    AVFrame *picture = nullptr;        // H.264 only: the YUV 4:2:0 frame
    AVPacket *packet = nullptr;
    tjhandle jpeg = nullptr;
    // Length of one frame in seconds. The numerator stays 1, so close can read the frame rate back
    // from den.
    AVRational frameTime{1, 30};
    std::string path;
};

namespace {

std::string avError(const char *what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// Also takes a half-built state, since the FFmpeg free calls accept null pointers. The file is
// closed first because avformat_free_context does not close pb.
void release(VideoWriterState *s) {
    if (!s) return;
    if (s->format) {
        if (s->format->pb) avio_closep(&s->format->pb);
        avformat_free_context(s->format);
    }
    avcodec_free_context(&s->encoder);
    av_frame_free(&s->picture);
    av_packet_free(&s->packet);
    if (s->jpeg) tjDestroy(s->jpeg);
    delete s;
}

// The AVI muxer reduces scale and rate to lowest terms (1/30); the headers say 1024 and
// fps x 1024, as recordings of this program always have. Both are rewritten in place.
void writeScaleAndRate(const std::string &path, int32_t framesPerSecond) {
    // Update mode keeps the contents. The file must already be closed by release, or buffered
    // bytes could be missing here. If it cannot be opened, the muxer's own reduced values stay.
    FILE *file = std::fopen(path.c_str(), "r+b");
    if (!file) return;
    uint8_t head[8192];
    size_t got = std::fread(head, 1, sizeof head, file);
    for (size_t i = 0; i + 32 <= got; ++i) {
        // A chunk is a tag, a four-byte size and then its data, so the stream type "vids" sits 8
        // bytes after "strh".
        if (std::memcmp(head + i, "strh", 4) != 0 || std::memcmp(head + i + 8, "vids", 4) != 0) continue;
        // At 30 fps this gives 1024 and 30720, still 30 frames a second. RIFF numbers are low byte
        // first, so 1024 becomes 00 04 00 00.
        const uint32_t scale = 1024, rate = static_cast<uint32_t>(framesPerSecond) * 1024;
        uint8_t bytes[8];
        for (int b = 0; b < 4; ++b)
            bytes[b] = static_cast<uint8_t>(scale >> (8 * b));
        for (int b = 0; b < 4; ++b)
            bytes[4 + b] = static_cast<uint8_t>(rate >> (8 * b));
        // strh data: type, handler, flags, priority + language, initial frames, then scale, rate.
        std::fseek(file, static_cast<long>(i + 8 + 20), SEEK_SET);
        std::fwrite(bytes, 1, sizeof bytes, file);
        break;
    }
    std::fclose(file);
}

// Needs s.format, whose flags it reads. On failure it leaves what it made in s, for the caller to
// release.
bool openEncoder(VideoWriterState &s, int32_t width, int32_t height, int32_t fps, std::string &error) {
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return error = "no H.264 encoder in this FFmpeg", false;
    s.encoder = avcodec_alloc_context3(codec);
    if (!s.encoder) return error = "out of memory", false;
    s.encoder->width = width;
    s.encoder->height = height;
    // One tick is one frame, so a picture's pts is simply its frame number.
    s.encoder->time_base = AVRational{1, fps};
    s.encoder->framerate = AVRational{fps, 1};
    s.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most two seconds between key frames, 60 frames at 30 fps, which bounds how far a player
    // must decode after a seek.
    s.encoder->gop_size = fps * 2;
    s.encoder->max_b_frames = 0; // AVI has no presentation times of its own
    // Has to be set before avcodec_open2, which produces the stream headers that the open function
    // later copies into the stream.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The result is ignored, so an encoder without this option still opens with its own defaults.
    av_opt_set(s.encoder->priv_data, "preset", "veryfast", 0);
    int r = avcodec_open2(s.encoder, codec, nullptr);
    if (r < 0) return error = avError("cannot open the H.264 encoder", r), false;
    s.picture = av_frame_alloc();
    if (!s.picture) return error = "out of memory", false;
    s.picture->format = AV_PIX_FMT_YUV420P;
    s.picture->width = width;
    s.picture->height = height;
    r = av_frame_get_buffer(s.picture, 0);
    if (r < 0) return error = avError("cannot make the frame", r), false;
    return true;
}

// Bottom-up RGBA to top-down YUV 4:2:0 (BT.601, limited range), each chroma sample the mean
// of its four pixels.
void toYuv420(const uint8_t *rgba, int32_t stride, AVFrame *f) {
    // Width and height come from the picture, but stride from the source, whose rows are longer
    // when an odd width was cropped. The planes may be padded too, hence linesize.
    const int32_t w = f->width, h = f->height;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t *row = rgba + static_cast<size_t>(h - 1 - y) * stride;
        uint8_t *luma = f->data[0] + static_cast<size_t>(y) * f->linesize[0];
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t *p = row + x * 4;
            // 4096 is the offset 16 times 256, and 128 rounds. Black gives 4224 >> 8 = 16; white
            // gives (220 * 255 + 4224) >> 8 = 235.
            luma[x] = static_cast<uint8_t>((66 * p[0] + 129 * p[1] + 25 * p[2] + 128 + 4096) >> 8);
        }
    }
    // The picture's sides are even, so each 2 x 2 block is complete. The lower picture row lies
    // one stride earlier in memory.
    for (int32_t y = 0; y < h / 2; ++y) {
        const uint8_t *top = rgba + static_cast<size_t>(h - 1 - 2 * y) * stride;
        const uint8_t *bottom = top - stride;
        uint8_t *u = f->data[1] + static_cast<size_t>(y) * f->linesize[1];
        uint8_t *v = f->data[2] + static_cast<size_t>(y) * f->linesize[2];
        for (int32_t x = 0; x < w / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (const uint8_t *p : {top + 8 * x, top + 8 * x + 4, bottom + 8 * x, bottom + 8 * x + 4})
                r += p[0], g += p[1], b += p[2];
            // r, g and b are sums of four pixels, so dividing by 4 gives the mean. 32768 is 128
            // times 256 and keeps the value positive before the shift. Pure red sums to r = 1020,
            // giving u = 23206 >> 8 = 90 and v = 61456 >> 8 = 240.
            u[x] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b) / 4 + 128 + 32768) >> 8);
            v[x] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b) / 4 + 128 + 32768) >> 8);
        }
    }
}

bool writePacket(VideoWriterState &s, std::string &error) {
    s.packet->stream_index = s.stream->index;
    // This call takes over the packet's data and leaves the packet blank, so one AVPacket serves
    // the whole recording.
    int r = av_interleaved_write_frame(s.format, s.packet);
    if (r < 0) return error = avError("cannot write the frame", r), false;
    // Output is buffered, so a failed disk write may show only in pb->error while the call itself
    // reports success.
    if (s.format->pb->error < 0) return error = avError("cannot write the frame", s.format->pb->error), false;
    return true;
}

// One frame in may give no packet or several, so this loops until the encoder wants more input
// (EAGAIN) or has been flushed (EOF). Both count as success.
bool drainEncoder(VideoWriterState &s, std::string &error) {
    for (;;) {
        int r = avcodec_receive_packet(s.encoder, s.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return error = avError("cannot encode the frame", r), false;
        // The muxer may change the stream's time base when it writes the header, so the value is
        // read from the stream here.
        av_packet_rescale_ts(s.packet, s.encoder->time_base, s.stream->time_base);
        if (!writePacket(s, error)) return false;
    }
}

} // namespace

// The writer is filled in only after everything has succeeded. The output file is opened after the
// codec is set up, so a missing encoder leaves no file behind.
bool moduleOpenVideoWriter(VideoWriter &writer, const std::string &path, VideoCodec codec, int32_t width,
                           int32_t height, int32_t framesPerSecond, std::string &error) {
    if (width <= 0 || height <= 0 || framesPerSecond <= 0) return error = "nothing to record", false;
    // The libraries' progress chatter is not for our users; their errors come back to us.
    av_log_set_level(AV_LOG_ERROR);
    auto *s = new VideoWriterState;
    s->codec = codec;
    s->path = path;
    s->frameTime = AVRational{1, framesPerSecond};
    // x264 works on whole chroma samples: an odd size loses its last column or row.
    const int32_t w = codec == VideoCodec::H264 ? width & ~1 : width;
    const int32_t h = codec == VideoCodec::H264 ? height & ~1 : height;
    // Each failure after the allocation returns through here, so the state is released exactly
    // once.
    auto fail = [&](std::string reason) {
        release(s);
        error = std::move(reason);
        return false;
    };
    // A side of 1 passes the first check but becomes 0 for H.264, as 1 & ~1 is 0.
    if (w <= 0 || h <= 0) return fail("the view is too small to record");
    int r = avformat_alloc_output_context2(&s->format, nullptr, "avi", path.c_str());
    if (r < 0 || !s->format) return fail(avError("cannot make the AVI writer", r));
    s->stream = avformat_new_stream(s->format, nullptr);
    s->packet = av_packet_alloc();
    if (!s->stream || !s->packet) return fail("out of memory");
    s->stream->time_base = AVRational{1024, framesPerSecond * 1024};
    s->stream->avg_frame_rate = AVRational{framesPerSecond, 1};
    AVCodecParameters *par = s->stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->width = w;
    par->height = h;
    switch (codec) {
    case VideoCodec::Mjpeg:
        par->codec_id = AV_CODEC_ID_MJPEG;
        par->codec_tag = MKTAG('M', 'J', 'P', 'G');
        // Full-range 4:2:0, matching the subsampling asked of the JPEG compressor for each frame.
        par->format = AV_PIX_FMT_YUVJ420P;
        s->jpeg = tjInitCompress();
        if (!s->jpeg) return fail("cannot start the JPEG compressor");
        break;
    case VideoCodec::Raw:
        // Uncompressed 32-bit frames, bottom row first, as a bitmap holds them; the header
        // says so with a positive height (set below), the form every player reads upright.
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->codec_tag = 0;
        par->format = AV_PIX_FMT_BGRA;
        par->bits_per_coded_sample = 32;
        break;
    case VideoCodec::H264: {
        std::string reason;
        if (!openEncoder(*s, w, h, framesPerSecond, reason)) return fail(reason);
        // Copies the opened encoder's settings and headers into the stream, so it must follow
        // openEncoder and precede the file header.
        r = avcodec_parameters_from_context(par, s->encoder);
        if (r < 0) return fail(avError("cannot set up the stream", r));
        break;
    }
    }
    r = avio_open(&s->format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail(avError(path.c_str(), r));
    // Left to itself the muxer calls raw frames top-down (a negative height), but ours come
    // bottom row first, as read back from GL.
    AVDictionary *options = nullptr;
    if (codec == VideoCodec::Raw) av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    r = avformat_write_header(s->format, &options);
    av_dict_free(&options);
    if (r < 0) {
        // Closed before removal; avio_closep also nulls pb, so release does not close it again.
        avio_closep(&s->format->pb);
        std::remove(path.c_str());
        return fail(avError("cannot write the AVI header", r));
    }
    writer.state = s;
    // The size handed in, not the cropped one, because it gives the stride of later frames. A 641
    // x 481 view keeps 2564-byte rows while its H.264 picture is 640 x 480.
    writer.width = width;
    writer.height = height;
    writer.framesWritten = 0;
    return true;
}

bool moduleWriteVideoFrame(VideoWriter &writer, const uint8_t *rgba, std::string &error) {
    VideoWriterState *s = writer.state;
    if (!s) return error = "no recording", false;
    const int32_t stride = writer.width * 4;
    // The frame number in stream ticks: with a time base of 1/30, frame 45 at 30 fps gets 45, or
    // 1.5 seconds.
    const int64_t pts = av_rescale_q(writer.framesWritten, s->frameTime, s->stream->time_base);
    // Drops data that a failed earlier write may have left in the shared packet.
    av_packet_unref(s->packet);
    switch (s->codec) {
    case VideoCodec::Mjpeg: {
        unsigned char *jpeg = nullptr;
        unsigned long size = 0;
        // With a null buffer TurboJPEG allocates the output itself, so it must be given back with
        // tjFree.
        if (tjCompress2(s->jpeg, rgba, writer.width, stride, writer.height, TJPF_RGBA, &jpeg, &size,
                        TJSAMP_420, 90, TJFLAG_BOTTOMUP | TJFLAG_FASTDCT) != 0) {
            if (jpeg) tjFree(jpeg);
            return error = std::string("cannot compress the frame: ") + tjGetErrorStr2(s->jpeg), false;
        }
        // The packet needs a buffer of its own that FFmpeg can own and free, hence the copy.
        int r = av_new_packet(s->packet, static_cast<int>(size));
        if (r == 0) std::memcpy(s->packet->data, jpeg, size);
        tjFree(jpeg);
        if (r < 0) return error = "out of memory", false;
        break;
    }
    case VideoCodec::Raw: {
        const int size = stride * writer.height;
        if (av_new_packet(s->packet, size) < 0) return error = "out of memory", false;
        uint8_t *out = s->packet->data;
        // Swaps red and blue and keeps the row order: 10, 20, 30, 255 becomes 30, 20, 10, 255.
        for (int i = 0; i < size; i += 4)
            out[i] = rgba[i + 2], out[i + 1] = rgba[i + 1], out[i + 2] = rgba[i], out[i + 3] = rgba[i + 3];
        break;
    }
    case VideoCodec::H264: {
        // The encoder may still hold the previous frame's buffer; this gives the picture a new one
        // in that case, so that frame is not overwritten.
        int r = av_frame_make_writable(s->picture);
        if (r < 0) return error = avError("cannot encode the frame", r), false;
        // An odd-sized view was cropped to even: its top row (the last one in memory) is left out.
        toYuv420(rgba, stride, s->picture);
        s->picture->pts = writer.framesWritten;
        r = avcodec_send_frame(s->encoder, s->picture);
        if (r < 0) return error = avError("cannot encode the frame", r), false;
        if (!drainEncoder(*s, error)) return false;
        // drainEncoder has already stamped and written any packets that were ready, so the shared
        // ending below must not run.
        ++writer.framesWritten;
        return true;
    }
    }
    s->packet->pts = s->packet->dts = pts;
    s->packet->duration = av_rescale_q(1, s->frameTime, s->stream->time_base);
    // JPEG and raw frames each decode on their own, so a player can start at any of them.
    s->packet->flags |= AV_PKT_FLAG_KEY;
    if (!writePacket(*s, error)) return false;
    ++writer.framesWritten;
    return true;
}

bool moduleCloseVideoWriter(VideoWriter &writer, std::string &error) {
    VideoWriterState *s = writer.state;
    if (!s) return true;
    // Detached first, so a second close succeeds without doing anything and a later write reports
    // "no recording".
    writer.state = nullptr;
    bool ok = true;
    // A null frame tells the encoder that the input has ended, and draining then collects the
    // packets it was holding back.
    if (s->encoder && avcodec_send_frame(s->encoder, nullptr) >= 0) ok = drainEncoder(*s, error);
    // Written even when draining failed, so that the frames already in the file get their index.
    // The first error is the one reported.
    int r = av_write_trailer(s->format);
    if (r < 0 && ok) ok = false, error = avError("cannot finish the file", r);
    if (s->format->pb && s->format->pb->error < 0 && ok)
        ok = false, error = avError("cannot finish the file", s->format->pb->error);
    // Copied out because release deletes the state, while the header patch needs the file closed.
    const std::string path = s->path;
    const int32_t fps = s->frameTime.den;
    release(s);
    writeScaleAndRate(path, fps);
    return ok;
}

extern "C" const VideoModuleEntries *vantolexVideoModule() {
    // Static, so the pointer stays valid for as long as the module is mapped.
    static const VideoModuleEntries entries{kVideoModuleVersion, moduleOpenVideoWriter, moduleWriteVideoFrame,
                                            moduleCloseVideoWriter};
    return &entries;
}
