// Edit mode on a real context: a right-button pick at the pixel where an item is drawn selects
// it, a drag puts it on the floor where the pointer's ray meets it, and the selection is drawn.
#include "render_fixture.h"

#include "sim/edit_mode.h"

using namespace rendertest;
using levelgen::Format;

namespace {

// The idol (below) stands at (2048, 0, 2048) with a box from (-100, -400, -100) to
// (100, 0, 100) in a room whose floor spans 1024 to 3072 in x and z; the camera, inside the room,
// looks along -z at the item's middle height from 900 units away, 300 units to one side, so that
// the item is drawn off the centre of the view.
const View kFront{2048 + 300, -200, 2048 + 900, 0, 0};

// Pointer fractions of a window pixel (y up), as the mouse handlers give them.
void pointerAt(int wx, int wy, float &mx, float &my) {
    mx = (static_cast<float>(wx) + 0.5f) / kSize;
    my = 1.0f - (static_cast<float>(wy) + 0.5f) / kSize;
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

// The tiny level with its character moved to a corner, out of the view, and a second movable
// (object 120, the same box) standing as item 1 where the character stood. The character's own
// movable is not drawn from the third generation on (its skin is), so it has no box there.
levelgen::LevelDesc levelWithIdol() {
    levelgen::LevelDesc d = levelgen::tinyLevel();
    levelgen::Movable idol = d.movables[0];
    idol.objectId = 120;
    d.movables.push_back(idol);
    levelgen::Item item = d.items[0];
    d.items[0].x = d.items[0].z = 1300;
    item.typeId = 120;
    d.items.push_back(item);
    return d;
}
constexpr int32_t kIdol = 1;

} // namespace

TEST(EditPick, PickAtTheItemsPixelThenDragOntoTheFloor) {
    for (Format format : {Format::PHD, Format::TR4}) {
        SCOPED_TRACE(levelgen::formatName(format));
        LevelPtr level = loadLevel(levelWithIdol(), format);
        drawFrame(level, kFront);
        const Frame before = drawFrame(level, kFront); // the movable's box is known from here on
        int wx = 0, wy = 0;
        ASSERT_TRUE(project(kFront, 2048, -200, 2048 + 100, wx, wy));
        EXPECT_NE(wx, kSize / 2) << "the item should be off the centre";
        EXPECT_GT(brightness(before.at(wx, wy)), 0) << "the item is drawn at its pixel";

        float mx = 0, my = 0;
        pointerAt(wx, wy, mx, my);
        loadCamera(sharedEngine(), kFront);
        pickObject(*level, fixtureSim().edit, sharedEngine().camera, mx, my, 1.0f);
        ASSERT_EQ(fixtureSim().edit.selectedItem, kIdol);
        EXPECT_TRUE(fixtureSim().edit.pickActive);
        EXPECT_NEAR(fixtureSim().edit.pickPoint.z, 2048 + 100, 1) << "the front face was hit";
        EXPECT_NEAR(fixtureSim().edit.pickPoint.x, 2048, 30);

        // To the pixel where a floor point nearer the camera is drawn: the item comes to stand
        // there (within what one pixel of 128 covers at that distance).
        const Vec4 target = make(2048 + 250, 0, 2048 + 500);
        int tx = 0, ty = 0;
        ASSERT_TRUE(project(kFront, target.x, target.y, target.z, tx, ty));
        float dragX = 0, dragY = 0;
        pointerAt(tx, ty, dragX, dragY);
        loadCamera(sharedEngine(), kFront);
        fixtureSim().edit.dragDoneThisFrame = 0;
        dragObject(*level, fixtureSim().edit, sharedEngine().camera, dragX, dragY,
                   1.0f); // the test's picture fills the window
        ASSERT_TRUE(fixtureSim().edit.dragHit);
        EXPECT_NEAR(fixtureSim().edit.dragNormal.y, -1, 1e-3) << "the floor faces up";
        const Item &item = level->items[kIdol];
        EXPECT_NEAR(item.position.x, target.x, 12);
        EXPECT_NEAR(item.position.y, 0, 1) << "the box stands on the floor";
        EXPECT_NEAR(item.position.z, target.z, 12);
        // The selection box went with it.
        EXPECT_NEAR(fixtureSim().edit.selectionBoxMax.z, item.position.z + 100, 1);
        EXPECT_NEAR(fixtureSim().edit.selectionBoxMin.y, item.position.y - 400, 1);

        EXPECT_EQ(item.room, 0);

        // The item is drawn where it now stands, and no longer where it stood.
        fixtureSim().walkBlend = 0.0f;
        const Frame after = drawFrame(level, kFront);
        int nx = 0, ny = 0;
        ASSERT_TRUE(project(kFront, item.position.x, -200, item.position.z + 100, nx, ny));
        EXPECT_GT(brightness(after.at(nx, ny)), 0);
        EXPECT_NE(after.pixels, before.pixels);
    }
}

TEST(EditPick, SelectionBoxIsDrawnInEditModeOnly) {
    LevelPtr level = loadLevel(levelWithIdol(), Format::TR4);
    const View above{2048, -1500, 2048 + 950, 0, 45};
    drawFrame(level, above);
    loadCamera(sharedEngine(), above);
    fixtureSim().walkBlend = 0.0f;
    Frame plain = drawFrame(level, above); // nothing selected yet
    int wx = 0, wy = 0;
    ASSERT_TRUE(project(above, 2048, -200, 2048, wx, wy));
    float mx = 0, my = 0;
    pointerAt(wx, wy, mx, my);
    // Straight from the camera through the item's middle, whatever the pointer's scale.
    pickAlongRay(*level, fixtureSim().edit, sharedEngine().camera.position,
                 normalise(subtract(make(2048, -200, 2048), sharedEngine().camera.position)), mx, my);
    ASSERT_EQ(fixtureSim().edit.selectedItem, kIdol);

    // A corner of the box: drawn over in edit mode, left alone in walk mode.
    int cx = 0, cy = 0;
    ASSERT_TRUE(project(above, 2048 - 100, -400, 2048 + 100, cx, cy));
    const Frame edit = drawFrame(level, above);
    fixtureSim().walkBlend = 1.0f;
    const Frame walk = drawFrame(level, above);
    EXPECT_GT(brightness(edit.at(cx, cy)), brightness(plain.at(cx, cy)) + 30)
        << edit.at(cx, cy) << plain.at(cx, cy);
    EXPECT_EQ(brightness(walk.at(cx, cy)), brightness(plain.at(cx, cy)));

    // A load forgets the selection but not its box: nothing is drawn where it was.
    fixtureSim().edit.selectedItem = -1, fixtureSim().edit.pickActive = 0;
    fixtureSim().walkBlend = 0.0f;
    const Frame forgotten = drawFrame(level, above);
    EXPECT_EQ(brightness(forgotten.at(cx, cy)), brightness(plain.at(cx, cy)));
}
