// Flip maps on a small levelgen level: with the switch on a room's alternate is drawn where the
// room was, and the room is not; off, the level looks as it always did.
#include "render_fixture.h"

namespace {
using namespace rendertest;
using levelgen::Format;

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0};
const View kFront; // at the origin, looking along -z

TEST(RenderFlipMap, AlternateRoomIsDrawnInPlaceOfItsRoomWhileFlipped) {
    for (Format format : {Format::PHD, Format::TR2, Format::TR4}) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::LevelDesc d;
        d.pages = {flatPage(255, 0, 0), flatPage(0, 255, 0)};
        d.rooms.resize(2);
        d.textureRects = {inner(0), inner(1)};
        d.rooms[0].alternateRoom = 1;
        addWall(d.rooms[0], 0, 0, -1000, 300, 0); // red, at the centre
        addWall(d.rooms[1], 0, 0, -1000, 300, 1); // green, in the same place
        LevelPtr level = loadLevel(d, format);
        ASSERT_EQ(level->rooms[1].isAlternate, 1);
        // Each state is drawn twice: a room is built on its first visit and drawn from the next.
        struct Step {
            uint8_t flipped;
            Rgb centre;
        } steps[] = {{0, kRed}, {1, kGreen}, {0, kRed}};
        for (const Step &step : steps) {
            level->showFlipped = step.flipped;
            drawFrame(level, kFront);
            const Rgb centre = drawFrame(level, kFront).centre();
            EXPECT_TRUE(near(centre, step.centre)) << "flipped " << int(step.flipped) << " " << centre;
        }
    }
}

} // namespace
