// Room passes on small levelgen levels: the first-visit rule, alternate rooms, cut-out and
// additive faces, animated ranges and untextured drawing, read back from the window.
#include "render_fixture.h"

namespace {
using namespace rendertest;
using levelgen::Format;

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kYellow{255, 255, 0};
const View kFront; // at the origin, looking along -z

// Holds one TR3 variant, TR3_38; the loops that name their own formats cover fewer.
const Format kEveryGeneration[] = {Format::PHD, Format::TR2, Format::TR3_38, Format::TR4, Format::TRC};

// Gives a level with one empty room and no texture rectangles, so a test must fill textureRects
// itself before a wall's texture number means anything. The order of the pages matters: inner()
// names a page by its place in this list.
levelgen::LevelDesc wallLevel(std::vector<levelgen::Page> pages) {
    levelgen::LevelDesc d;
    d.pages = std::move(pages);
    d.rooms.resize(1);
    return d;
}

TEST(RenderRooms, OpaqueRoomIsBuiltOnTheFirstFrameAndDrawnFromTheSecond) {
    for (Format format : kEveryGeneration) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = wallLevel({flatPage(255, 0, 0)});
        d.textureRects.push_back(inner(0));
        addWall(d.rooms[0], 0, 0, -1000, 400, 0);
        LevelPtr level = loadLevel(d, format);
        // Black proves the opaque wall is absent on the frame that builds its buffer. The third
        // draw below shows that the wall stays.
        EXPECT_TRUE(near(drawFrame(level, kFront).centre(), kBlack));
        EXPECT_TRUE(near(drawFrame(level, kFront).centre(), kRed));
        EXPECT_TRUE(near(drawFrame(level, kFront).centre(), kRed));
        // One room, one buffer: a count of 3 here would mean that each frame built a new one.
        EXPECT_EQ(liveLevelBufferCount(level.renderer().buffers), 1);
    }
}

TEST(RenderRooms, AlternateRoomIsNeverDrawnInEitherPass) {
    for (Format format : {Format::PHD, Format::TR2, Format::TR4}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = wallLevel({flatPage(255, 0, 0), flatPage(0, 255, 0)});
        d.rooms.resize(2);
        // A wall's last argument picks from this list: 0 is page 0 opaque, 1 is page 1 opaque, 2
        // is page 1 additive.
        d.textureRects = {inner(0), inner(1), inner(1, 2)};
        d.rooms[0].alternateRoom = 1;
        // Room 0 keeps clear of the centre, so any green there can only come from room 1.
        addWall(d.rooms[0], 600, 0, -1000, 300, 0); // left of the centre
        addWall(d.rooms[1], 0, 0, -1000, 200, 1);   // opaque, at the centre
        addWall(d.rooms[1], 0, 0, -900, 100, 2);    // additive, at the centre
        LevelPtr level = loadLevel(d, format);
        int lx, ly;
        // lx and ly start unset, so a failed projection has to end the test before they are used
        // to read a pixel.
        ASSERT_TRUE(project(kFront, 600, 0, -1000, lx, ly));
        for (int frame = 1; frame <= 3; ++frame) {
            Frame f = drawFrame(level, kFront);
            EXPECT_TRUE(near(f.centre(), kBlack)) << "frame " << frame << " " << f.centre();
            // Room 0's opaque wall appears from frame 2, while the centre is checked from frame 1
            // because a blended face could show at once.
            if (frame >= 2) {
                EXPECT_TRUE(near(f.at(lx, ly), kRed)) << "frame " << frame << " " << f.at(lx, ly);
            }
        }
    }
}

TEST(RenderRooms, CutOutFaceShowsWhatIsBehindAndAdditiveFaceAdds) {
    // Page 1: top half transparent, bottom half green.
    levelgen::Page half = flatPage(0, 255, 0);
    // The hidden texels are blue, not black, so a pass that ignored alpha would show blue where
    // the test expects the red background.
    for (size_t i = 0; i < half.rgba.size() / 2; i += 4)
        half.rgba[i] = 0, half.rgba[i + 1] = 0, half.rgba[i + 2] = 255, half.rgba[i + 3] = 0;
    for (Format format : {Format::PHD, Format::TR2, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = wallLevel({flatPage(255, 0, 0), half, flatPage(0, 0, 128)});
        d.textureRects = {inner(0), inner(1, 1), inner(2, 2)};
        addWall(d.rooms[0], 0, 0, -2000, 1900, 0);   // red background
        addWall(d.rooms[0], 400, 0, -1000, 300, 1);  // cut out, left of the centre
        addWall(d.rooms[0], -400, 0, -1000, 300, 2); // additive, right of the centre
        LevelPtr level = loadLevel(d, format);
        int tx, ty, bx, by, ax, ay;
        // y grows downwards, so -150 probes the transparent top half and 150 the green bottom
        // half. Positive x lies left of the centre in this view.
        ASSERT_TRUE(project(kFront, 400, -150, -1000, tx, ty));
        ASSERT_TRUE(project(kFront, 400, 150, -1000, bx, by));
        ASSERT_TRUE(project(kFront, -400, 0, -1000, ax, ay));
        // The red background is opaque and shows only from the second frame, so the first one is
        // thrown away.
        drawFrame(level, kFront);
        Frame f = drawFrame(level, kFront);
        EXPECT_TRUE(near(f.at(tx, ty), kRed)) << "cut-out top " << f.at(tx, ty);
        EXPECT_TRUE(near(f.at(bx, by), kGreen)) << "cut-out bottom " << f.at(bx, by);
        // Red (255, 0, 0) plus (0, 0, 128) gives (255, 0, 128); an opaque face would read (0, 0,
        // 128) instead.
        EXPECT_TRUE(near(f.at(ax, ay), Rgb{255, 0, 128})) << "additive " << f.at(ax, ay);
    }
}

TEST(RenderRooms, DoubleSidedBlendedFaceShowsItsBack) {
    for (Format format : {Format::TR2, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = wallLevel({flatPage(0, 0, 128)});
        d.textureRects = {inner(0, 2)};
        // 0x8000 is the double-sided flag on top of texture number 0, so both walls use the same
        // rectangle and differ only in that bit.
        addWall(d.rooms[0], 400, 0, -1000, 300, 0x8000, 255, 255, 255, true); // seen from behind
        addWall(d.rooms[0], -400, 0, -1000, 300, 0, 255, 255, 255, true);     // the same, one-sided
        LevelPtr level = loadLevel(d, format);
        int lx, ly, rx, ry;
        ASSERT_TRUE(project(kFront, 400, 0, -1000, lx, ly));
        ASSERT_TRUE(project(kFront, -400, 0, -1000, rx, ry));
        // One frame is enough here, since blended faces are drawn from the first.
        Frame f = drawFrame(level, kFront);
        EXPECT_TRUE(near(f.at(lx, ly), Rgb{0, 0, 128})) << f.at(lx, ly);
        EXPECT_TRUE(near(f.at(rx, ry), kBlack)) << f.at(rx, ry);
    }
}

TEST(RenderRooms, AnimatedRangeStepsEveryElevenFrames) {
    for (Format format : {Format::PHD, Format::TR2, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = wallLevel({flatPage(255, 0, 0), flatPage(0, 255, 0)});
        d.textureRects = {inner(0), inner(1)};
        d.animatedRanges = {{0, 1}};
        addWall(d.rooms[0], 0, 0, -1000, 400, 0);
        LevelPtr level = loadLevel(d, format);
        // The timer lives outside the level, so without this reset the next format would start
        // partway through a step and its change frames would shift.
        fixtureSim().animatedTextureTimer = 0;
        std::vector<int> changes;
        // Starts as the colour of the wall's own rectangle 0, so a green frame 1 already counts as
        // a change.
        Rgb last = kRed;
        for (int frame = 1; frame <= 30; ++frame) {
            Rgb c = drawFrame(level, kFront).centre();
            ASSERT_TRUE(near(c, kRed) || near(c, kGreen)) << "frame " << frame << " " << c;
            if (!near(c, last)) changes.push_back(frame);
            last = c;
        }
        // The face is animated, so the blended pass draws it from the first frame; the world
        // step before frame 1's drawing turns the range, then every 11 frames.
        EXPECT_EQ(changes, (std::vector<int>{1, 12, 23}));
    }
}

TEST(RenderRooms, TextureUnitZeroOffDrawsVertexColours) {
    for (Format format : {Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d = wallLevel({flatPage(255, 0, 0)});
        d.textureRects.push_back(inner(0));
        // Yellow vertices over a red page still read red when textured, so the centre turns yellow
        // only if the texture is left out.
        addWall(d.rooms[0], 0, 0, -1000, 400, 0, 255, 255, 0);
        LevelPtr level = loadLevel(d, format);
        drawFrame(level, kFront);
        EXPECT_TRUE(near(drawFrame(level, kFront).centre(), kRed));
        DrawOptions untextured;
        untextured.textureUnit0 = 0;
        Rgb c = drawFrame(level, kFront, untextured).centre();
        EXPECT_TRUE(near(c, kYellow)) << c;
    }
}

TEST(RenderRooms, BuffersOfALevelAreReleasedOnceItsTablesGo) {
    levelgen::LevelDesc d = wallLevel({flatPage(255, 0, 0)});
    d.rooms.resize(3);
    d.textureRects.push_back(inner(0));
    for (auto &room : d.rooms)
        addWall(room, 0, 0, -1000, 400, 0);
    LevelPtr level = loadLevel(d, Format::TR4);
    // A single frame builds the buffers of all three rooms, although opaque walls are not visible
    // yet.
    drawFrame(level, kFront);
    EXPECT_EQ(liveLevelBufferCount(level.renderer().buffers), 3);
    // Empties the tables but keeps the Level object, so its renderer can still draw and be asked
    // for its count. The count is read only after another frame, so the test does not require
    // resetLevel itself to release the buffers.
    resetLevel(*level);
    drawFrame(level, kFront); // a frame during the next load
    EXPECT_EQ(liveLevelBufferCount(level.renderer().buffers), 0);
}

} // namespace
