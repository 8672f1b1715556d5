// The snapshot command's options and frame counting, and the 32-bit BMP files it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/snapshot.h"
#include "capture/bmp.h"

namespace {

// Reads four bytes, lowest first, as BMP stores its numbers. The top byte is cast before the shift
// because a byte of 128 or more, promoted to int, would be shifted into the sign bit. There is no
// bounds check, so the caller must know that at + 3 is inside the buffer.
uint32_t u32(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(RenderBmp, HeadersAndBottomUpBgraPixels) {
    // Two rows of three pixels as glReadPixels gives them: the bottom row first, R G B A.
    std::vector<uint8_t> rgba;
    // Pixel i is 10i, 10i + 1, 10i + 2, 255, so any byte found in the output tells both its pixel
    // and its channel.
    for (int i = 0; i < 6; ++i)
        rgba.insert(rgba.end(), {uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2), 255});
    std::vector<uint8_t> b = encodeBmp32(3, 2, rgba.data());
    // A 14-byte file header and a 40-byte info header make 54, and 2 rows of 3 pixels at 4 bytes
    // make 24; rows of 32-bit pixels need no padding. A wrong size has to end the test here, as
    // the reads below index up to byte 76.
    ASSERT_EQ(b.size(), 54u + 24u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), 78u);  // file size
    EXPECT_EQ(u32(b, 10), 54u); // pixel data offset
    EXPECT_EQ(u32(b, 14), 40u);
    EXPECT_EQ(u32(b, 18), 3u);
    EXPECT_EQ(u32(b, 22), 2u); // positive height: bottom-up
    // The colour planes, which BMP fixes at 1, followed by the bits per pixel; both are 16-bit
    // fields.
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 32);
    EXPECT_EQ(u32(b, 30), 0u); // uncompressed
    EXPECT_EQ(u32(b, 34), 24u);
    // First stored pixel is the bottom-left one, blue first.
    EXPECT_EQ(b[54], 2);
    EXPECT_EQ(b[55], 1);
    EXPECT_EQ(b[56], 0);
    EXPECT_EQ(b[57], 255);
    // Pixel 5 starts 5 * 4 = 20 bytes into the data, with blue first and red two bytes later.
    EXPECT_EQ(b[54 + 20], 52); // pixel 5: R 50, G 51, B 52
    EXPECT_EQ(b[54 + 22], 50);
}

TEST(RenderBmp, UnwritablePathIsReported) {
    uint8_t pixel[4] = {1, 2, 3, 4};
    std::string error;
    EXPECT_FALSE(writeBmp32("/nonexistent-folder/x.bmp", 1, 1, pixel, &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.bmp"), std::string::npos);
}

// Turns a list of words into the argc and argv form, with a program name in slot 0 and parsing
// begun at index 1. The name must go in before the pointers are taken, since an insertion moves
// the strings. The pointers refer to this function's own copy of args and last only for the call.
bool parse(std::vector<std::string> args, SnapshotRequest &out, std::string &error) {
    std::vector<char *> argv;
    args.insert(args.begin(), "vantolex");
    for (std::string &a : args)
        argv.push_back(a.data());
    return parseSnapshotArguments(int(argv.size()), argv.data(), 1, out, error);
}

TEST(RenderSnapshot, OptionsInAnyOrderAfterTheOutputFile) {
    SnapshotRequest r;
    std::string error;
    ASSERT_TRUE(parse({"--snapshot", "out.bmp", "--size", "640x480", "level.tr4", "--frames", "5", "--camera",
                       "1024,-512.5,2048,90,-12"},
                      r, error))
        << error;
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.outPath, "out.bmp");
    EXPECT_EQ(r.level, "level.tr4");
    EXPECT_EQ(r.frames, 5);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_TRUE(r.hasCamera);
    EXPECT_FLOAT_EQ(r.cameraY, -512.5f);
    EXPECT_FLOAT_EQ(r.cameraYaw, 90);
    EXPECT_FLOAT_EQ(r.cameraPitch, -12);

    // The ending is matched without regard to case and at the end of the path, so a folder called
    // dir.png does no harm, and a name that is nothing but the ending is accepted.
    for (const char *out : {"o.BMP", "dir.png/o.Png", "/tmp/.bmp"})
        EXPECT_TRUE(parse({"--snapshot", out, "a.tr4"}, r, error)) << out << ": " << error;

    // After "--" a word starting with a dash is taken as the level rather than an option. The
    // request is the one filled above with 5 frames, 640 pixels and a camera, so the defaults
    // found below also show that parsing does not carry old values over.
    ASSERT_TRUE(parse({"--snapshot", "o.bmp", "--", "-odd name.phd"}, r, error)) << error;
    EXPECT_EQ(r.level, "-odd name.phd");
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(r.width, 0);
    EXPECT_FALSE(r.hasCamera);
}

// Each reason is only a piece of the expected message, enough to show that the right check refused
// the words. Numbers must be used up whole, so "3x" fails, and a camera takes exactly five finite
// values.
TEST(RenderSnapshot, BadUsageIsRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char *reason;
    };
    const Case cases[] = {
        {{"--snapshot"}, "missing OUT.bmp"},
        {{"--snapshot", "o.bmp"}, "missing LEVEL"},
        {{"--snapshot", "o.bmp", "a.tr4", "b.tr4"}, "more than one LEVEL"},
        {{"--snapshot", "o.bmp", "--frames", "0", "a.tr4"}, "--frames"},
        {{"--snapshot", "o.bmp", "--frames", "3x", "a.tr4"}, "--frames"},
        {{"--snapshot", "o.bmp", "a.tr4", "--frames"}, "missing value after --frames"},
        {{"--snapshot", "o.bmp", "--size", "640", "a.tr4"}, "--size"},
        {{"--snapshot", "o.bmp", "--size", "0x480", "a.tr4"}, "--size"},
        {{"--snapshot", "o.bmp", "--size", "99999x480", "a.tr4"}, "--size"},
        {{"--snapshot", "o.bmp", "--camera", "1,2,3,4", "a.tr4"}, "--camera"},
        {{"--snapshot", "o.bmp", "--camera", "1,2,3,4,5,6", "a.tr4"}, "--camera"},
        {{"--snapshot", "o.bmp", "--camera", "1,2,nan,4,5", "a.tr4"}, "--camera"},
        {{"--snapshot", "o.bmp", "--zoom", "2", "a.tr4"}, "unknown option --zoom"},
        // Only what it can write; anything else would get a BMP under another name.
        {{"--snapshot", "x.jpg", "a.tr4"}, ".bmp or .png picture, not x.jpg"},
        {{"--snapshot", "x.png.jpeg", "a.tr4"}, ".bmp or .png"},
        {{"--snapshot", "picture", "a.tr4"}, ".bmp or .png"},
        {{"--snapshot", "bmp", "a.tr4"}, ".bmp or .png"},
    };
    for (const Case &c : cases) {
        SnapshotRequest r;
        std::string error;
        EXPECT_FALSE(parse(c.args, r, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused command line must not leave the request active, or the caller could go on to
        // take a snapshot from half-read options.
        EXPECT_FALSE(r.active);
    }
}

// The request itself carries the progress from call to call, so every scenario below starts with a
// new one. The observation is what the caller saw in that frame.
TEST(RenderSnapshot, WaitsForTheLoadThenSavesTheNthFrame) {
    SnapshotRequest r;
    r.frames = 3;
    r.framesGiven = true;
    // loading keeps its defaults, with the load not finished, and that gives Wait without using up
    // any of the three frames.
    SnapshotObservation loading, ready;
    ready.loadFinished = ready.levelReady = true;
    EXPECT_EQ(advanceSnapshot(r, loading), SnapshotStep::Wait);
    EXPECT_EQ(advanceSnapshot(r, loading), SnapshotStep::Wait);
    // The frame in which the load is seen finished does not count: the camera is placed after it.
    EXPECT_EQ(advanceSnapshot(r, ready), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(r, ready), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(r, ready), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(r, ready), SnapshotStep::Save);

    // Even a request for one frame takes two calls once the level is ready: the uncounted one,
    // then the one that saves.
    SnapshotRequest one;
    one.frames = 1;
    one.framesGiven = true;
    EXPECT_EQ(advanceSnapshot(one, ready), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(one, ready), SnapshotStep::Save);

    // Without --frames: on past the three frames until the view is at rest, or the limit.
    SnapshotRequest settling;
    // moving and still differ only in atRest, so any difference in the answers comes from that
    // flag.
    SnapshotObservation moving = ready, still = ready;
    still.atRest = true;
    EXPECT_EQ(advanceSnapshot(settling, ready), SnapshotStep::Render);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(advanceSnapshot(settling, moving), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(settling, still), SnapshotStep::Save);
    // Rest alone is not enough: after the uncounted call, the default three frames must still
    // pass, so the save comes on the fourth call.
    SnapshotRequest early;
    EXPECT_EQ(advanceSnapshot(early, still), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(early, still), SnapshotStep::Render); // at rest, but not three frames yet
    EXPECT_EQ(advanceSnapshot(early, still), SnapshotStep::Render);
    EXPECT_EQ(advanceSnapshot(early, still), SnapshotStep::Save);
    SnapshotRequest restless;
    // Uses up the uncounted frame first, so that the loop below counts only frames that go towards
    // the limit.
    advanceSnapshot(restless, ready);
    SnapshotStep step = SnapshotStep::Render;
    int frames = 0;
    // Bounded at twice the limit, so a request that never saves fails the checks below instead of
    // hanging the test.
    while (step == SnapshotStep::Render && frames < 2 * kSnapshotRestLimit)
        step = advanceSnapshot(restless, moving), ++frames;
    EXPECT_EQ(step, SnapshotStep::Save);
    EXPECT_EQ(frames, kSnapshotRestLimit);

    // A load that has finished without a ready level is a failed load, and the answer is Refused
    // at once instead of waiting on.
    SnapshotRequest refused;
    SnapshotObservation failed;
    failed.loadFinished = true;
    EXPECT_EQ(advanceSnapshot(refused, failed), SnapshotStep::Refused);
}

} // namespace
