// Capture without a window: the numbered file names, the 30-frame rule, the queue that waits
// instead of dropping, and AVI files read back through libavformat for each codec, including
// one whose disk fills up in the middle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "capture/capture.h"
#include "capture/file_series.h"
#include "capture/frame_queue.h"
#include "capture/png.h"
#include "capture/video_writer.h"

#include <stb/stb_image.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// The process id in the path keeps test runs at the same time apart. Within one process each
// caller needs its own name, because a second call with the same name deletes what the first one
// left there.
std::string freshFolder(const char *name) {
    fs::path folder = fs::temp_directory_path() / ("vx-capture-" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// The stream is a temporary, so the file is flushed and closed before the next statement looks at
// the folder.
void touch(const std::string &path) { std::ofstream(path).put('x'); }

TEST(CaptureFiles, TheSmallestFreeNumberIsTaken) {
    struct Case {
        const char *name;
        std::vector<int> present;
        const char *expected;
    };
    const Case cases[] = {
        {"none", {}, "ScreenShot_0000.bmp"},
        {"two", {0, 1}, "ScreenShot_0002.bmp"},
        {"gap", {0, 2}, "ScreenShot_0001.bmp"},
    };
    // The gap case is the telling one: with 0 and 2 present the answer is 1, so the number comes
    // neither from the count of files nor from the highest one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = freshFolder(c.name);
        for (int n : c.present) {
            char name[64];
            std::snprintf(name, sizeof name, "/ScreenShot_%04d.bmp", n);
            touch(folder + name);
        }
        EXPECT_EQ(nextSeriesName(folder, "ScreenShot", ".bmp"), folder + "/" + c.expected);
    }
    // Five digits after 9999; the other series does not count.
    const std::string folder = freshFolder("five");
    // Every number from 0 to 9999 is taken, which leaves 10000 as the smallest free one. The 04 in
    // the format is a minimum width and cuts nothing.
    for (int n = 0; n < 10000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/VideoCapture_%04d.avi", n);
        touch(folder + name);
    }
    EXPECT_EQ(nextSeriesName(folder, "VideoCapture", ".avi"), folder + "/VideoCapture_10000.avi");
    EXPECT_EQ(nextSeriesName(folder, "ScreenShot", ".bmp"), folder + "/ScreenShot_0000.bmp");
    // An empty folder means the name stands alone, with no slash before it. The number is left
    // open because it depends on what the working directory holds; rfind at position 0 matches a
    // prefix only.
    EXPECT_EQ(nextSeriesName("", "VideoCapture", ".avi").rfind("VideoCapture_", 0), 0u);
}

TEST(CaptureFrames, ThirtyKeepsEverySecondFrameSixtyKeepsAll) {
    for (auto [rate, expected] : {std::pair{30, 2}, std::pair{60, 4}, std::pair{0, 0}}) {
        int kept = 0;
        // Four counters in a row hold two odd and two even ones, so the count of 2 at rate 30
        // holds whichever half is kept. Rate 0 keeps none.
        for (uint32_t counter = 1; counter <= 4; ++counter)
            kept += captureFrameDue(counter, rate);
        EXPECT_EQ(kept, expected) << rate;
    }
}

TEST(CaptureQueue, AFullQueueMakesTheProducerWaitAndLosesNothing) {
    FrameQueue queue(2);
    ASSERT_TRUE(queue.push(std::vector<uint8_t>{0}));
    ASSERT_TRUE(queue.push(std::vector<uint8_t>{1}));
    std::atomic<int> pushed{2};
    // The producer pushes 2 to 49 and then closes the queue. Without the close the loop that pops
    // below would wait forever after the last frame.
    std::thread producer([&] {
        for (uint8_t i = 2; i < 50; ++i) {
            queue.push(std::vector<uint8_t>{i});
            pushed.store(i + 1);
        }
        queue.close();
    });
    // The third push waits until a frame is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The counter is stored only after push returns, so it stays at 2 while the third push is
    // blocked. A slow machine cannot make this fail, as only a push that returned too early raises
    // the counter.
    EXPECT_EQ(pushed.load(), 2);
    std::vector<uint8_t> frame;
    std::vector<uint8_t> seen;
    // pop gives false only once the queue is closed and drained: the count of 50 below shows that
    // frames still queued at the close are handed out.
    while (queue.pop(frame)) {
        seen.push_back(frame[0]);
        EXPECT_LE(queue.size(), 2u);
    }
    producer.join();
    ASSERT_EQ(seen.size(), 50u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_FALSE(queue.push(std::vector<uint8_t>{0})); // closed
}

// Red rises along x, green along y, and blue is the shade, so a swapped or flipped picture shows
// in the bytes. With height 4 the rows have green 0, 63, 127 and 191.
std::vector<uint8_t> testFrame(int32_t width, int32_t height, int shade) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / width), p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>(shade), p[3] = 255;
        }
    return rgba;
}

struct Probe {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    int frames = 0; // packets read
    double rate = 0;
};

// A file that cannot be opened, or that has other than one stream, gives the defaults: no codec
// and zero frames. Frames are counted by reading the packets through to the end, not taken from
// what the header claims.
Probe probe(const std::string &path) {
    Probe p;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return p;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        AVStream *s = format->streams[0];
        p.codec = s->codecpar->codec_id, p.width = s->codecpar->width, p.height = s->codecpar->height;
        // A zero numerator means libavformat has no average rate, and the stream's base rate is
        // used instead.
        p.rate = av_q2d(s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate);
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            p.frames += packet->size > 0;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return p;
}

// Reads a word of the video stream header straight from the file, where libavformat could have
// reduced the fraction. After "strh" come four bytes of size, so the header's data starts at +8
// with "vids"; offsets count from there. No video header gives 0.
uint32_t strhWord(const std::string &path, int offset) {
    std::ifstream in(path, std::ios::binary);
    std::string head(8192, '\0');
    in.read(head.data(), head.size());
    size_t at = head.find("strh");
    if (at == std::string::npos || head.compare(at + 8, 4, "vids") != 0) return 0;
    uint32_t value = 0;
    std::memcpy(&value, head.data() + at + 8 + offset, 4);
    return value;
}

TEST(CaptureVideo, EachCodecWritesAnAviThatReadsBack) {
    struct Case {
        VideoCodec codec;
        AVCodecID id;
        int fps;
    };
    const std::string folder = freshFolder("codecs");
    for (Case c :
         {Case{VideoCodec::Mjpeg, AV_CODEC_ID_MJPEG, 30}, Case{VideoCodec::Raw, AV_CODEC_ID_RAWVIDEO, 60},
          Case{VideoCodec::H264, AV_CODEC_ID_H264, 30}}) {
        SCOPED_TRACE(videoCodecName(c.codec));
        const std::string path = folder + "/" + videoCodecName(c.codec) + ".avi";
        VideoWriter writer;
        std::string error;
        ASSERT_TRUE(openVideoWriter(writer, path, c.codec, 160, 90, c.fps, error)) << error;
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(writeVideoFrame(writer, testFrame(160, 90, i * 20).data(), error)) << error;
        ASSERT_TRUE(closeVideoWriter(writer, error)) << error;
        Probe p = probe(path);
        EXPECT_EQ(p.codec, c.id);
        EXPECT_EQ(p.width, 160);
        EXPECT_EQ(p.height, 90);
        EXPECT_EQ(p.frames, 12);
        EXPECT_NEAR(p.rate, c.fps, 0.01);
        // At 30 frames a second the file holds 30720 over 1024, which is 30 again.
        EXPECT_EQ(strhWord(path, 20), 1024u);                  // scale
        EXPECT_EQ(strhWord(path, 24), uint32_t(c.fps) * 1024); // rate
    }
}

TEST(CaptureVideo, AFileThatCannotBeMadeSaysWhy) {
    VideoWriter writer;
    std::string error;
    EXPECT_FALSE(openVideoWriter(writer, "/nonexistent-folder/x.avi", VideoCodec::Mjpeg, 64, 64, 30, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.avi"), std::string::npos) << error;
    // A failed open must leave no state behind in the writer.
    EXPECT_EQ(writer.state, nullptr);
}

TEST(CaptureVideo, AFullDiskStopsTheWritingAndTheFileStillPlays) {
    const std::string path = freshFolder("full") + "/full.avi";
    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // 1 MiB over 40 frames is about 26 KB a frame, so the loop reaches the limit only if a stored
    // frame is larger than that; as RGBA it has 65536 bytes. Only the soft limit is lowered, which
    // lets an unprivileged process raise it again.
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    VideoWriter writer;
    std::string error;
    bool opened = openVideoWriter(writer, path, VideoCodec::Raw, 128, 128, 30, error);
    int written = 0;
    bool failed = false;
    for (int i = 0; opened && i < 40 && !failed; ++i) {
        failed = !writeVideoFrame(writer, testFrame(128, 128, i).data(), error);
        written += !failed;
    }
    // Closing happens with the limit still in force and may fail too. Its message goes to a string
    // of its own so that the one from the failed write survives.
    std::string closing;
    closeVideoWriter(writer, closing);
    // The limit holds for the whole process, so it is restored before the next ASSERT, which would
    // leave the function early and pass it on to later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(opened) << error;
    EXPECT_TRUE(failed);
    EXPECT_FALSE(error.empty());
    EXPECT_GT(written, 0);
    // What was written before the failure still reads as video.
    Probe p = probe(path);
    EXPECT_EQ(p.codec, AV_CODEC_ID_RAWVIDEO);
    EXPECT_GT(p.frames, 0);
    // A frame accepted by the writer need not have reached the disk whole, so fewer may read back
    // than were written, but never more.
    EXPECT_LE(p.frames, written);
}

TEST(CapturePng, WritesAnUprightPictureOnlyForPngNames) {
    EXPECT_TRUE(isPngPath("a.png"));
    EXPECT_TRUE(isPngPath("A.PNG"));
    EXPECT_FALSE(isPngPath("a.bmp"));
    EXPECT_FALSE(isPngPath("png"));
    const std::string path = freshFolder("png") + "/x.png";
    std::vector<uint8_t> rgba = testFrame(8, 4, 7);
    std::string error;
    ASSERT_TRUE(writePng32(path, 8, 4, rgba.data(), &error)) << error;
    std::ifstream in(path, std::ios::binary);
    char signature[8];
    in.read(signature, 8);
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
    // The first row of the picture is the last one GL gave (its rows run bottom-up).
    int w = 0, h = 0, n = 0;
    unsigned char *pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // Row 3 of four starts at byte 3 * 8 * 4 = 96 and is 32 bytes long.
    EXPECT_EQ(std::memcmp(pixels, rgba.data() + 3 * 8 * 4, 8 * 4), 0);
    stbi_image_free(pixels);
    EXPECT_FALSE(writePng32("/nonexistent-folder/x.png", 8, 4, rgba.data(), &error));
}

// Rows in bands on threads of their own must chain into one zlib stream whose sum zlib itself
// accepts, in every chunk's CRC, for any split of the rows.
TEST(CapturePng, BandsChainIntoOneStreamZlibAccepts) {
    const int32_t width = 37, height = 301; // no band count divides the rows
    // The value depends on column, row and channel, so a band put in the wrong place or a shifted
    // row shows up.
    auto texel = [](int32_t x, int32_t y, int c) {
        return static_cast<uint8_t>((x * 7 + y * 13 + c * 61) ^ (y >> 3));
    };
    for (int bands : {1, 3, 8}) {
        SCOPED_TRACE(bands);
        // The callback fills one row of 37 * 4 = 148 bytes and keeps no state between calls, so
        // rows may be asked for in any order and from several threads.
        const std::vector<unsigned char> png = encodePng32(
            width, height,
            [&](int32_t y, uint8_t *out) {
                for (int32_t x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c)
                        *out++ = texel(x, y, c);
            },
            bands);
        ASSERT_GT(png.size(), 8u);
        std::vector<unsigned char> idat;
        // Chunks start after the 8-byte signature. Each has 12 bytes around its data: length, type
        // and CRC, four each.
        for (size_t at = 8; at + 12 <= png.size();) {
            const uint32_t size = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                                  uint32_t(png[at + 2]) << 8 | png[at + 3];
            ASSERT_LE(at + 12 + size, png.size());
            const unsigned char *sum = &png[at + 8 + size];
            // The CRC covers the type and the data but not the length, hence the start at +4 and
            // the size + 4.
            EXPECT_EQ(crc32(0, &png[at + 4], size + 4),
                      uLong(sum[0]) << 24 | uLong(sum[1]) << 16 | uLong(sum[2]) << 8 | sum[3]);
            // The zlib stream may be spread over several IDAT chunks, and only their data joined
            // in file order can be unpacked.
            if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
                idat.insert(idat.end(), &png[at + 8], &png[at + 8] + size);
            at += 12 + size;
        }
        std::vector<unsigned char> rows((width * 4 + 1) * height);
        // Goes in as the room in the buffer, 149 * 301 = 44849 bytes, and comes out as the size
        // unpacked; a longer stream would not give Z_OK.
        uLongf unpacked = rows.size();
        ASSERT_EQ(uncompress(rows.data(), &unpacked, idat.data(), idat.size()), Z_OK); // checks the sum
        ASSERT_EQ(unpacked, rows.size());
        for (int32_t y = 0; y < height; ++y) {
            const unsigned char *line = &rows[y * (width * 4 + 1)];
            // Each row begins with its filter type. Zero means unfiltered, which is why the bytes
            // after it can be compared with the texels directly.
            ASSERT_EQ(line[0], 0) << y;
            for (int32_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(line[1 + x * 4 + c], texel(x, y, c)) << x << "," << y;
        }
    }
}

} // namespace
