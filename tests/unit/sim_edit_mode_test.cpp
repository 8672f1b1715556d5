// Edit mode without a window: the ray tests, box placement, the list rows, picking, dragging and
// placing on levels built in memory, the wall gizmo's yaw snapping and the Alt quarter turn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "level/level.h"
#include "render/edit_drawing.h"
#include "sim/edit_mode.h"
#include "sim/edit_ray.h"

namespace {

bool near(Vec4 a, Vec4 b, float tolerance = 0.01f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// One room of 4 x 4 sectors at (0, 0) whose floor at y 0 faces up (y grows downwards), a
// movable with a 200 x 200 x 200 box standing on its base, a mesh of the same size and its link.
struct Fixture {
    std::unique_ptr<Level> level = std::make_unique<Level>();
    EditState edit;

    Fixture() {
        level->generation = 4;
        addFloorRoom(0);
        Movable m;
        m.objectId = 0x10078;
        m.boundsMin = make(-100, -200, -100), m.boundsMax = make(100, 0, 100);
        level->movables.append(m);
        Mesh mesh;
        mesh.boundsMin = m.boundsMin, mesh.boundsMax = m.boundsMax;
        level->meshes.append(mesh);
        level->meshes.append(mesh);
        MeshLink link;
        link.id = 40, link.meshIndex = 1;
        level->meshLinks.append(link);
    }
    // A room whose floor at y 0 spans x from `x` to `x` + 4096 and z from 0 to 4096.
    void addFloorRoom(int32_t x) {
        Room &room = level->rooms.append(Room{});
        room.x = x;
        room.boundsMin = make((float)x, -2048, 0), room.boundsMax = make((float)x + 4096, 0, 4096);
        const int16_t corners[4][2] = {{0, 0}, {0, 4096}, {4096, 4096}, {4096, 0}};
        Face floor;
        for (int i = 0; i < 4; ++i) {
            RoomVertex v;
            v.x = corners[i][0], v.z = corners[i][1];
            room.geometry.vertices.append(v);
            floor.vertices[i] = static_cast<uint16_t>(i);
        }
        floor.vertexCount = 4;
        room.geometry.faces.append(floor);
    }
    int32_t addItem(float x, float z, int16_t room = 0, float angle = 0) {
        Item it;
        it.typeId = 120, it.room = room, it.movableIndex = 0;
        it.position = make(x, 0, z), it.x = (int32_t)x, it.z = (int32_t)z;
        it.angleDegrees = angle;
        level->items.append(it);
        return level->items.count() - 1;
    }
    int32_t addStatic(int32_t x, int32_t z, uint32_t mesh = 1) {
        RoomStatic s;
        s.x = x, s.z = z, s.meshIndex = mesh;
        level->rooms[0].statics.append(s);
        return level->rooms[0].statics.count() - 1;
    }
};

const Vec4 kDown = make(0, 1, 0);

TEST(EditRay, TriangleHitsOnlyItsFrontSide) {
    // Seen from +z, A B C below run the way that counts; C B A is the back side.
    const Vec4 a = make(0, 0, 0), b = make(0, 1, 0), c = make(1, 0, 0);
    struct Case {
        const char *name;
        Vec4 origin, direction;
        bool reversed, hits;
        Vec4 expected;
    } cases[] = {
        {"front", make(0.2f, 0.2f, 10), make(0, 0, -1), false, true, make(0.2f, 0.2f, 0)},
        {"back side", make(0.2f, 0.2f, 10), make(0, 0, -1), true, false, {}},
        {"parallel to the face", make(-1, 0.2f, 0), make(1, 0, 0), false, false, {}},
        {"behind the origin", make(0.2f, 0.2f, -10), make(0, 0, -1), false, false, {}},
        {"beside the triangle", make(0.8f, 0.8f, 10), make(0, 0, -1), false, false, {}},
        {"zero direction", make(0.2f, 0.2f, 10), make(0, 0, 0), false, false, {}},
    };
    for (const Case &k : cases) {
        Vec4 hit;
        const bool got = k.reversed ? rayTriangleHit(k.origin, k.direction, c, b, a, hit)
                                    : rayTriangleHit(k.origin, k.direction, a, b, c, hit);
        EXPECT_EQ(got, k.hits) << k.name;
        if (got && k.hits) {
            EXPECT_TRUE(near(hit, k.expected)) << k.name;
        }
    }
    Vec4 hit;
    EXPECT_FALSE(rayTriangleHit(make(0, 0, 10), make(0, 0, -1), a, a, c, hit)) << "degenerate triangle";
}

TEST(EditRay, BoxHitsGiveTheFaceNormal) {
    const Vec4 lo = make(-1, -1, -1), hi = make(1, 1, 1);
    struct Case {
        const char *name;
        Vec4 origin, direction;
        bool hits;
        Vec4 point, normal;
    } cases[] = {
        {"from +x", make(5, 0, 0), make(-1, 0, 0), true, make(1, 0, 0), make(1, 0, 0)},
        {"from above (y down)", make(0, -5, 0), make(0, 1, 0), true, make(0, -1, 0), make(0, -1, 0)},
        {"from -z", make(0.5f, 0.5f, -5), make(0, 0, 1), true, make(0.5f, 0.5f, -1), make(0, 0, -1)},
        {"parallel, outside the slab", make(5, 3, 0), make(-1, 0, 0), false, {}, {}},
        {"box behind the origin", make(5, 0, 0), make(1, 0, 0), false, {}, {}},
        {"misses beside", make(5, 0, 0), normalise(make(-1, 1, 0)), false, {}, {}},
    };
    for (const Case &k : cases) {
        Vec4 point, normal;
        const bool got = rayBoxHit(k.origin, k.direction, lo, hi, point, normal);
        ASSERT_EQ(got, k.hits) << k.name;
        if (!got) continue;
        EXPECT_TRUE(near(point, k.point)) << k.name;
        EXPECT_TRUE(near(normal, k.normal)) << k.name;
    }
}

TEST(EditRay, RotateAboutYAndBackIsTheSamePoint) {
    const Vec4 v = make(100, -50, 30);
    EXPECT_TRUE(near(rotateAboutY(rotateAboutY(v, 37), -37), v));
    // A quarter turn takes +x to +z (by the program's 3.141, so not exactly).
    EXPECT_TRUE(near(rotateAboutY(make(1, 0, 0), 90), make(0, 0, 1), 0.001f));
}

TEST(EditPlacement, BoxSitsOnTheSideTheNormalPointsTo) {
    const Vec4 lo = make(-100, -400, -50), hi = make(100, 0, 50), point = make(1000, 500, 2000);
    struct Case {
        const char *name;
        Vec4 normal, boxMin, boxMax; // expected box in the world
    } cases[] = {
        {"floor (normal up)", make(0, -1, 0), make(900, 100, 1950), make(1100, 500, 2050)},
        {"ceiling (normal down)", make(0, 1, 0), make(900, 500, 1950), make(1100, 900, 2050)},
        {"wall facing +x", make(1, 0, 0), make(1000, 300, 1950), make(1200, 700, 2050)},
        {"wall facing -z", make(0, 0, -1), make(900, 300, 1900), make(1100, 700, 2000)},
    };
    for (const Case &k : cases) {
        const Vec4 p = placeBoxOnHit(lo, hi, point, k.normal);
        EXPECT_TRUE(near(add(p, lo), k.boxMin)) << k.name;
        EXPECT_TRUE(near(add(p, hi), k.boxMax)) << k.name;
    }
}

TEST(EditLists, RowArithmetic) {
    struct Case {
        float my, scroll;
        int32_t entry;
    } cases[] = {
        {0.5f, 0, 0},  {0.5f, 3000, 10}, {0.5f, 149, 0},   {0.5f, 150, 1}, {0.0f, 0, -2},
        {0.99f, 0, 3}, {0.15f, 300, 0},  {0.5f, -600, -1}, {0.75f, 0, 2},  {0.5f, NAN, -1},
    };
    for (const Case &k : cases)
        EXPECT_EQ(listEntryAt(k.my, k.scroll), k.entry) << "my " << k.my << " scroll " << k.scroll;
}

TEST(EditLists, LeftRowChoosesAMeshLinkRightRowAMovable) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    pickAlongRay(level, edit, make(0, -1000, 0), kDown, 0.1f, 0.5f);
    EXPECT_TRUE(edit.pendingMesh);
    EXPECT_EQ(edit.listIndex, 1); // the link's mesh, not the row
    EXPECT_TRUE(edit.pickActive);

    edit.scrollPosition1 = 3000; // row 10: no such link, nothing pending
    pickAlongRay(level, edit, make(0, -1000, 0), kDown, 0.1f, 0.5f);
    EXPECT_FALSE(edit.pendingMesh);

    edit.scrollPosition2 = 3000; // row 10 of the movables: marked, but nothing to place
    pickAlongRay(level, edit, make(0, -1000, 0), kDown, 0.9f, 0.5f);
    EXPECT_TRUE(edit.pendingMovable);
    EXPECT_EQ(edit.listIndex, 10);
    dragAlongRay(level, edit, make(2000, -1000, 2000), kDown);
    EXPECT_EQ(level.items.count(), 0);
    EXPECT_FALSE(edit.pendingMovable);
}

TEST(EditPick, NearestObjectUnderTheRay) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    f.addItem(1000, 1000);
    const int32_t second = f.addItem(3000, 1000);
    const int32_t st = f.addStatic(2000, 3000);
    edit.scrollTarget2 = 77;

    pickAlongRay(level, edit, make(3000, -1000, 1000), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, second);
    EXPECT_EQ(edit.selectedStatic, -1);
    EXPECT_TRUE(near(edit.pickPoint, make(3000, -200, 1000)));
    EXPECT_TRUE(near(edit.selectionBoxMin, make(2900, -200, 900)));
    EXPECT_TRUE(near(edit.selectionBoxMax, make(3100, 0, 1100)));
    EXPECT_EQ(edit.scrollTarget2, 0); // the right list scrolls to its movable

    pickAlongRay(level, edit, make(2000, -1000, 3000), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, -1);
    EXPECT_EQ(edit.selectedStatic, st);
    EXPECT_EQ(edit.selectedStaticRoom, 0);
    EXPECT_EQ(edit.scrollTarget1, 0); // link 0 shows mesh 1

    // Empty space drops the selection.
    pickAlongRay(level, edit, make(500, -1000, 3500), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, -1);
    EXPECT_EQ(edit.selectedStatic, -1);
}

TEST(EditPick, TiesKeepTheFirstAndBadObjectsAreNeverPicked) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    const int32_t first = f.addItem(1000, 1000);
    f.addItem(1000, 1000);
    f.addStatic(1000, 1000);
    pickAlongRay(level, edit, make(1000, -1000, 1000), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, first);

    // The camera inside a box never picks it.
    pickAlongRay(level, edit, make(1000, -100, 1000), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, -1);
    EXPECT_EQ(edit.selectedStatic, -1);

    Fixture g;
    Level &bad = *g.level;
    EditState &badEdit = g.edit;
    g.addItem(1000, 1000, -1); // outside every room
    g.addItem(2000, 1000, 5);  // a room the level lacks
    bad.items.append(Item{});  // no movable
    bad.items[2].movableIndex = 9;
    g.addStatic(3000, 1000, 0xFFFFFFFFu); // its mesh link was missing
    for (float x : {1000.0f, 2000.0f, 0.0f, 3000.0f}) {
        pickAlongRay(bad, badEdit, make(x, -1000, 1000), kDown, 0.5f, 0.5f);
        EXPECT_EQ(badEdit.selectedItem, -1) << x;
        EXPECT_EQ(badEdit.selectedStatic, -1) << x;
    }
}

TEST(EditPick, TurnedObjectIsPickedByItsTurnedBox) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    // A long box turned a quarter: it now reaches along z, not x.
    level.movables[0].boundsMin = make(-500, -200, -50), level.movables[0].boundsMax = make(500, 0, 50);
    const int32_t item = f.addItem(2000, 2000, 0, 90);
    pickAlongRay(level, edit, make(2400, -1000, 2000), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, -1);
    pickAlongRay(level, edit, make(2000, -1000, 2400), kDown, 0.5f, 0.5f);
    EXPECT_EQ(edit.selectedItem, item);
    EXPECT_TRUE(near(edit.pickPoint, make(2000, -200, 2400), 1));
    EXPECT_FLOAT_EQ(edit.selectedPlacement.w, -90);

    // Its long side now faces +x: a ray from there meets it at x 2050 with the normal in the
    // world, pointing back along +x.
    Vec4 hit, normal;
    int32_t none = -1, st = -1, room = 0;
    ASSERT_TRUE(castEditRay(level, make(3000, -100, 2300), make(-1, 0, 0), hit, normal, none, st, room));
    EXPECT_TRUE(near(hit, make(2050, -100, 2300), 1));
    EXPECT_TRUE(near(normal, make(1, 0, 0), 0.01f));
}

TEST(EditDrag, SelectedItemSitsOnTheFloorOnceAFrame) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    const int32_t item = f.addItem(1000, 1000);
    pickAlongRay(level, edit, make(1000, -1000, 1000), kDown, 0.5f, 0.5f);
    ASSERT_EQ(edit.selectedItem, item);

    dragAlongRay(level, edit, make(2500, -1000, 3000), kDown);
    EXPECT_TRUE(edit.dragHit);
    EXPECT_TRUE(near(edit.dragNormal, make(0, -1, 0)));
    const Item &it = level.items[item];
    EXPECT_TRUE(near(it.position, make(2500, 0, 3000)));
    EXPECT_EQ(it.x, 2500);
    EXPECT_EQ(it.z, 3000);
    EXPECT_TRUE(near(edit.selectionBoxMin, make(2400, -200, 2900)));
    EXPECT_TRUE(near(edit.selectionBoxMax, make(2600, 0, 3100)));

    // A second move in the same frame waits for the next one.
    dragAlongRay(level, edit, make(500, -1000, 500), kDown);
    EXPECT_EQ(level.items[item].x, 2500);
    edit.dragDoneThisFrame = 0;
    dragAlongRay(level, edit, make(500, -1000, 500), kDown);
    EXPECT_EQ(level.items[item].x, 500);

    // Into the next room: the item goes with it, and stays where it was put (its target too).
    f.addFloorRoom(4096);
    edit.dragDoneThisFrame = 0;
    dragAlongRay(level, edit, make(6000, -1000, 500), kDown);
    EXPECT_EQ(level.items[item].room, 1);
    EXPECT_TRUE(near(level.items[item].targetPosition, make(6000, 0, 500)));

    // Without an active pick (the button was let go) nothing moves.
    edit.pickActive = 0, edit.dragDoneThisFrame = 0;
    dragAlongRay(level, edit, make(3000, -1000, 500), kDown);
    EXPECT_EQ(level.items[item].x, 6000);
}

TEST(EditDrag, ListPickPlacesOneObjectThenMovesIt) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    pickAlongRay(level, edit, make(0, -1000, 0), kDown, 0.9f, 0.5f); // movable 0
    dragAlongRay(level, edit, make(2000, -1000, 2000), kDown);
    ASSERT_EQ(level.items.count(), 1);
    const Item &it = level.items[0];
    EXPECT_EQ(it.typeId, 0x78); // the low 16 bits of the object id
    EXPECT_EQ(it.room, 0);
    EXPECT_EQ(it.movableIndex, 0);
    EXPECT_EQ(it.intensity1, -1);
    EXPECT_EQ(it.currentAnimation, -1);
    EXPECT_TRUE(near(it.position, make(2000, 0, 2000)));
    EXPECT_EQ(edit.selectedItem, 0);
    EXPECT_EQ(level.movables[0].itemIndex, 0u);
    edit.dragDoneThisFrame = 0;
    dragAlongRay(level, edit, make(1000, -1000, 2000), kDown);
    EXPECT_EQ(level.items.count(), 1);
    EXPECT_EQ(level.items[0].x, 1000);

    pickAlongRay(level, edit, make(0, -1000, 0), kDown, 0.1f, 0.5f); // mesh 1 through link 0
    edit.dragDoneThisFrame = 0;
    dragAlongRay(level, edit, make(3000, -1000, 3000), kDown);
    ASSERT_EQ(level.rooms[0].statics.count(), 1);
    const RoomStatic &s = level.rooms[0].statics[0];
    EXPECT_EQ(s.meshIndex, 1u);
    EXPECT_EQ(s.meshId, 40);
    EXPECT_EQ(s.x, 3000);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(edit.selectedStatic, 0);
    EXPECT_EQ(edit.selectedItem, -1);
}

TEST(EditDrag, PlacementRespectsTheLevelsTables) {
    Fixture f;
    Level &level = *f.level;
    EXPECT_EQ(placeNewItem(level, 3, make(0, 0, 0), 0), -1) << "no such movable";
    EXPECT_EQ(placeNewStatic(level, 7, make(0, 0, 0), 0), -1) << "no such mesh";
    EXPECT_EQ(placeNewStatic(level, 1, make(0, 0, 0), 4), -1) << "no such room";
    EXPECT_EQ(placeNewItem(level, 0, make(10.7f, -3.5f, 0), 9), 0);
    EXPECT_EQ(level.items[0].room, -1) << "a room the level lacks is not kept";
    EXPECT_EQ(level.items[0].x, 10);
    EXPECT_EQ(level.items[0].y, -3);

    // Fifth generation: its rooms are not in `rooms`, so no static goes anywhere.
    Level trc;
    trc.generation = 5;
    trc.roomsTRC.append(RoomTRC{});
    trc.meshes.append(Mesh{});
    EXPECT_EQ(placeNewStatic(trc, 0, make(0, 0, 0), 0), -1);
    EXPECT_EQ(trc.roomsTRC[0].statics.count(), 0);
}

TEST(EditDrag, LevelWithoutFacesHitsNothing) {
    Level level;
    EditState edit;
    level.rooms.append(Room{});
    Face broken; // names vertices the room lacks
    broken.vertexCount = 4, broken.vertices[2] = 7;
    level.rooms[0].geometry.faces.append(broken);
    Vec4 hit, normal;
    int32_t item = -1, st = -1, room = -1, hitRoom = 5;
    EXPECT_FALSE(castEditRay(level, make(0, -100, 0), kDown, hit, normal, item, st, room, &hitRoom));
    EXPECT_EQ(hitRoom, -1);
    EXPECT_EQ(room, -1);
    edit.pickActive = 1;
    dragAlongRay(level, edit, make(0, -100, 0), kDown);
    EXPECT_FALSE(edit.dragHit);
}

TEST(EditSelection, DropForgetsEverything) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    f.addItem(1000, 1000);
    pickAlongRay(level, edit, make(1000, -1000, 1000), kDown, 0.5f, 0.5f);
    char text[160];
    describeSelection(level, edit, "Idol", text, sizeof text);
    EXPECT_STREQ(text, "Item 0 Idol room 0 at 1000 0 1000");
    describeSelection(level, edit, nullptr, text, sizeof text);
    EXPECT_STREQ(text, "Item 0 type 120 room 0 at 1000 0 1000");
    EXPECT_TRUE(dropSelection(edit));
    EXPECT_EQ(edit.selectedItem, -1);
    EXPECT_FALSE(dropSelection(edit));
    describeSelection(level, edit, nullptr, text, sizeof text);
    EXPECT_STREQ(text, "Nothing selected");
}

TEST(EditGizmo, WallYawSnapsToQuarters) {
    struct Case {
        float yaw;
        int32_t angle;
    } cases[] = {{10, 0}, {50, -90}, {-10, -3600}, {0, 0}, {-146, -3420}, {3e10f, 0}};
    for (const Case &k : cases)
        EXPECT_EQ(snapWallYaw(k.yaw), k.angle) << k.yaw;
}

TEST(EditGizmo, FourAltTurnsComeBackToTheStart) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    const int32_t item = f.addItem(1000, 1000, 0, 30);
    const int32_t st = f.addStatic(2000, 2000);
    level.rooms[0].statics[st].rotation = 0x1234;
    edit.selectedItem = item;
    edit.selectedStatic = st, edit.selectedStaticRoom = 0;
    turnSelection(level, edit);
    EXPECT_FLOAT_EQ(level.items[item].angleDegrees, 120);
    // Both turned; the box ends up around the static.
    EXPECT_TRUE(near(edit.selectionBoxMin, make(1900, -200, 1900)));
    EXPECT_EQ(edit.selectionBoxMin.w, 0);
    for (int i = 0; i < 3; ++i)
        turnSelection(level, edit);
    EXPECT_FLOAT_EQ(level.items[item].angleDegrees, 30 + 360);
    EXPECT_EQ(level.rooms[0].statics[st].rotation, 0x1234);

    // Nothing selected, or a selection that points past its table: nothing turns, no crash.
    edit.selectedItem = 5, edit.selectedStatic = 9;
    turnSelection(level, edit);
}

} // namespace

namespace {
TEST(EditPick, CharacterIsPickedByItsSkinsBoxFromTheThirdGenerationOn) {
    for (int generation : {1, 3, 4, 5}) {
        Fixture f;
        Level &level = *f.level;
        EditState &edit = f.edit;
        level.generation = generation;
        // Movable 0 is the character's own: a placeholder with no box from generation 3 on.
        level.movables[0].objectId = 0;
        level.movables[0].boundsMin = level.movables[0].boundsMax = Vec4{};
        Movable skin;
        skin.objectId = generation >= 4 ? 8 : 315;
        skin.boundsMin = make(-100, -700, -100), skin.boundsMax = make(100, 0, 100);
        level.movables.append(skin);
        f.addItem(1000, 1000);
        pickAlongRay(level, edit, make(1000, -1000, 1000), kDown, 0.5f, 0.5f);
        EXPECT_EQ(edit.selectedItem, generation >= 3 ? 0 : -1) << generation;
        if (generation >= 3) {
            EXPECT_TRUE(near(edit.selectionBoxMin, make(900, -700, 900))) << generation;
        }
    }
}
} // namespace

#include "load_fixtures.h"

namespace {
// Every generation's demo level, whole and with every index written past its table: rays from a
// grid of points in every direction pick, drag and place without a fault, and whatever ends up
// selected lies inside its table.
TEST(EditRobustness, PickingAndDraggingOnLevelsThatLie) {
    for (levelgen::Format format : levelgen::allFormats()) {
        for (uint32_t broken : {0u, levelgen::bad::All}) {
            SCOPED_TRACE(levelgen::formatName(format) + (broken ? " broken" : ""));
            auto level = loadtest::newLevel();
            levelgen::Breakage breakage;
            breakage.badIndices = broken;
            if (!loadtest::loadFormat(*level, levelgen::demoLevel(), format, breakage).loaded) continue;
            Level &l = *level;
            EditState edit;
            // Movables carry a box once drawn; give every one the same, as drawing would.
            for (Movable &m : l.movables)
                m.boundsMin = make(-200, -400, -200), m.boundsMax = make(200, 0, 200);
            const Vec4 directions[] = {make(0, 1, 0), make(0, -1, 0), normalise(make(1, 0.3f, 0.2f)),
                                       normalise(make(-0.4f, 0.5f, -1)), make(0, 0, 0)};
            int picked = 0;
            for (int gx = 0; gx < 6; ++gx)
                for (int gz = 0; gz < 6; ++gz)
                    for (const Vec4 &d : directions)
                        for (float mx : {0.1f, 0.5f, 0.9f}) {
                            const Vec4 o = make(gx * 2048.0f + 300, -1200, gz * 2048.0f + 300);
                            pickAlongRay(l, edit, o, d, mx, 0.5f);
                            edit.dragDoneThisFrame = 0;
                            dragAlongRay(l, edit, add(o, make(512, 0, 512)), d);
                            ASSERT_TRUE(edit.selectedItem == -1 || l.items.inRange(edit.selectedItem));
                            if (edit.selectedStatic >= 0) {
                                ASSERT_TRUE(l.rooms.inRange(edit.selectedStaticRoom));
                                ASSERT_TRUE(
                                    l.rooms[edit.selectedStaticRoom].statics.inRange(edit.selectedStatic));
                            }
                            turnSelection(l, edit);
                            picked += edit.selectedItem >= 0 || edit.selectedStatic >= 0;
                        }
            if (!broken) {
                EXPECT_GT(picked, 0);
            }
        }
    }
}
} // namespace

// What the history keeps of the gestures: a whole drag is one move, a placement and the drag
// that follows it one placement, every quarter turn a turn of its own; a fresh pick starts anew.
TEST(EditHistoryRecords, OneEditPerGesture) {
    Fixture f;
    Level &level = *f.level;
    EditState &edit = f.edit;
    const int32_t item = f.addItem(1000, 1000);
    pickAlongRay(level, edit, make(1000, -1000, 1000), kDown, 0.5f, 0.5f);
    for (float x : {1500.0f, 2000.0f, 2500.0f}) {
        edit.dragDoneThisFrame = 0;
        dragAlongRay(level, edit, make(x, -1000, 1000), kDown);
    }
    const EditHistory &h = level.history;
    ASSERT_EQ(h.edits.size(), 1u);
    EXPECT_EQ(h.edits[0].kind, EditKind::Move);
    EXPECT_EQ(h.edits[0].itemBefore.x, 1000);
    EXPECT_EQ(h.edits[0].itemAfter.x, 2500);

    turnSelection(level, edit);
    turnSelection(level, edit);
    ASSERT_EQ(h.edits.size(), 3u);
    EXPECT_EQ(h.edits[2].kind, EditKind::Turn);
    EXPECT_EQ(h.edits[2].itemAfter.angle, -32768) << "two quarter turns, in the file's 16-bit angle";
    EXPECT_EQ(level.items[item].angle, -32768);

    pickAlongRay(level, edit, make(0, -1000, 0), kDown, 0.9f, 0.5f); // movable 0 from the list
    for (float x : {3000.0f, 3500.0f}) {
        edit.dragDoneThisFrame = 0;
        dragAlongRay(level, edit, make(x, -1000, 3000), kDown);
    }
    ASSERT_EQ(h.edits.size(), 4u);
    EXPECT_EQ(h.edits[3].kind, EditKind::Place);
    EXPECT_EQ(h.edits[3].index, 1);
    EXPECT_EQ(h.edits[3].itemAfter.x, 3500) << "the drag after the placement is part of it";

    // A pick that drags nothing records nothing.
    pickAlongRay(level, edit, make(2500, -1000, 1000), kDown, 0.5f, 0.5f);
    EXPECT_EQ(h.edits.size(), 4u);
}
