// The demo character walking in the demo level of every generation, driven frame by frame with
// key snapshots through the world step, as the frame loop drives it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/camera.h"
#include "base/key_codes.h"
#include "level/level.h"
#include "levelgen/levelgen.h"
#include "levelgen/walk_animations.h"
#include "load_fixtures.h"
#include "sim/animation.h"
#include "sim/character_control.h"
#include "sim/collision.h"
#include "sim/follow_camera.h"
#include "sim/sim_state.h"
#include "sim/world_step.h"

namespace {

constexpr int kUp = VK_UP, kAlt = VK_MENU, kLeft = VK_LEFT, kRight = VK_RIGHT;

// A keyboard snapshot indexed by virtual-key code, where the high bit (0x80) marks a held key and
// the rest stay zero. The constructor is implicit, so frame({}) means a frame with no key down.
struct Keys {
    uint8_t table[256] = {};
    Keys(std::initializer_list<int> held = {}) {
        for (int k : held)
            table[k] = 0x80;
    }
};

class WalkScenario : public ::testing::TestWithParam<levelgen::Format> {
  protected:
    // A fatal assertion here keeps the test body from running, so the tests can rely on a valid
    // character index and a character standing on the ground.
    void SetUp() override {
        level = loadtest::newLevel();
        ASSERT_TRUE(loadtest::loadFormat(*level, levelgen::demoLevel(), GetParam()).loaded);
        character = findItemIndex(*level, 0);
        ASSERT_GE(character, 0);
        // Idle frames let the loaded character come to rest before its state is checked.
        for (int i = 0; i < 20; ++i)
            frame({});
        ASSERT_TRUE(c().onGround);
        ASSERT_EQ(state(), 2) << "the character settles into standing";
    }

    Item &c() { return level->items[character]; }
    int state() { return level->animations[c().currentAnimation].stateId; }
    void frame(const Keys &keys) {
        WorldInput input;
        input.keys = keys.table;
        stepWorld(*level, sim, camera, input);
        easeCamera(camera, 0.128f); // as the frame loop does after the world's step
    }
    // Stands the character at a point (y is the floor's) facing `heading` degrees.
    void standAt(int room, float x, float floorY, float z, float heading) {
        c().room = int16_t(room);
        c().position = c().targetPosition = make(x, floorY - 1, z);
        c().velocity = Vec4{};
        c().angleDegrees = heading;
        for (int i = 0; i < 3; ++i)
            frame({});
    }

    std::unique_ptr<Level> level;
    SimState sim;
    Camera camera;
    int32_t character = -1;
};

// The character starts at the middle of hall sector (4, 3), facing +x towards the door (7, 3).
TEST_P(WalkScenario, HoldingUpRunsAlongTheHeading) {
    const Vec4 start = c().position;
    for (int i = 0; i < 30; ++i)
        frame(Keys{kUp});
    EXPECT_EQ(state(), 1);
    EXPECT_GT(c().position.x, start.x + 300);
    EXPECT_NEAR(c().position.z, start.z, 2.0);
    EXPECT_FLOAT_EQ(c().position.y, -1);
    for (int i = 0; i < 30; ++i)
        frame({});
    EXPECT_EQ(state(), 2) << "letting go stands again";
}

TEST_P(WalkScenario, IntoAWallItSlidesAndStops) {
    // Sectors are 1024 units wide, so n * 1024 + 512 is the middle of sector n.
    standAt(0, 4 * 1024 + 512, 0, 4 * 1024 + 512, 90);
    for (int i = 0; i < 200; ++i)
        frame(Keys{kUp});
    // The ring sector (7, 4) is a wall: the feeler stops 129 units before its edge.
    EXPECT_FLOAT_EQ(c().position.x, 7 * 1024 - 129);
    // Holding the key on must neither creep into the wall nor bounce back from it, hence the exact
    // comparison after 20 more frames.
    const Vec4 stopped = c().position;
    for (int i = 0; i < 20; ++i)
        frame(Keys{kUp});
    EXPECT_FLOAT_EQ(c().position.x, stopped.x);
    EXPECT_EQ(c().room, 0);
}

TEST_P(WalkScenario, OffALedgeItFallsAndLands) {
    standAt(0, 6 * 1024 + 512, -768, 5 * 1024 + 512, 270); // on the 768 ledge, facing -x
    ASSERT_FLOAT_EQ(c().position.y, -769);
    // Latched over the loop, since the character may already have landed by the last frame.
    bool fell = false;
    for (int i = 0; i < 40; ++i) {
        frame(Keys{kUp});
        fell = fell || !c().onGround;
    }
    for (int i = 0; i < 40; ++i)
        frame({});
    EXPECT_TRUE(fell);
    EXPECT_TRUE(c().onGround);
    EXPECT_FLOAT_EQ(c().position.y, -1);
    EXPECT_FLOAT_EQ(c().velocity.y, 0);
    EXPECT_LT(c().position.x, 6 * 1024);
}

// A rise of 768 stops the character at the same 129 units as a wall does, and its height stays
// that of the hall floor.
TEST_P(WalkScenario, TheLedgeIsTooHighToStepOnto) {
    standAt(0, 5 * 1024 + 512, 0, 5 * 1024 + 512, 90); // beside the ledge, facing it
    for (int i = 0; i < 60; ++i)
        frame(Keys{kUp});
    EXPECT_FLOAT_EQ(c().position.x, 6 * 1024 - 129);
    EXPECT_FLOAT_EQ(c().position.y, -1);
}

TEST_P(WalkScenario, StairsOf256AreClimbed) {
    standAt(0, 2 * 1024 + 512, 0, 1 * 1024 + 512, 270); // facing the first stair, at x 1
    for (int i = 0; i < 40; ++i)
        frame(Keys{kUp});
    EXPECT_LT(c().position.x, 2 * 1024);
    // The stair top is at -256 and the character rests one unit above it.
    EXPECT_FLOAT_EQ(c().position.y, -257) << "up the first step";
}

TEST_P(WalkScenario, OverADoorTheRoomChanges) {
    standAt(0, 6 * 1024 + 512, 0, 3 * 1024 + 512, 90); // before the door (7, 3) to the gallery
    // Stops at the first room change. The 20 frames after it show that the room stays 1 instead of
    // flipping back at the border.
    for (int i = 0; i < 60 && c().room == 0; ++i)
        frame(Keys{kUp});
    EXPECT_EQ(c().room, 1);
    for (int i = 0; i < 20; ++i)
        frame(Keys{kUp});
    EXPECT_EQ(c().room, 1);
    EXPECT_GT(c().position.x, 7 * 1024 + 512) << "on into the gallery";
}

TEST_P(WalkScenario, IntoTheHoleItDropsToTheCellar) {
    standAt(0, 4 * 1024 + 512, 0, 3 * 1024 + 512, 180); // facing -z, towards the hole (4, 2)
    // Up is released as soon as the room changes, so the rest of the drop happens without input.
    for (int i = 0; i < 100 && c().room == 0; ++i)
        frame(Keys{kUp});
    EXPECT_EQ(c().room, 3);
    for (int i = 0; i < 100; ++i)
        frame({});
    EXPECT_TRUE(c().onGround);
    // The cellar floor is at 2048, again less one unit.
    EXPECT_FLOAT_EQ(c().position.y, 2047);
}

TEST_P(WalkScenario, AltThenUpJumpsAndLands) {
    // Alt must bring the character into state 15 within five frames; the jump forward starts from
    // there with a single frame of Up.
    for (int i = 0; i < 5 && state() != 15; ++i)
        frame(Keys{kAlt});
    ASSERT_EQ(state(), 15);
    const Vec4 start = c().position;
    frame(Keys{kUp});
    ASSERT_EQ(state(), 3);
    EXPECT_FLOAT_EQ(c().velocity.y, -40.0f) << "the jump command's impulse";
    // Checked before the first log line is read, which would otherwise prove nothing about this
    // jump.
    EXPECT_GT(sim.commandLog.count, 0);
    EXPECT_STREQ(sim.commandLog.lines[0], "0 op 2 subop 0 GrabPos-yz");
    // The smallest y is the highest point, because up is negative.
    float highest = c().position.y;
    for (int i = 0; i < 80; ++i) {
        frame({});
        highest = std::min(highest, c().position.y);
    }
    EXPECT_LT(highest, start.y - 250);
    EXPECT_TRUE(c().onGround);
    EXPECT_FLOAT_EQ(c().velocity.y, 0);
    EXPECT_FLOAT_EQ(c().position.y, -1);
    EXPECT_GT(c().position.x, start.x + 600);
    EXPECT_EQ(state(), 2);
}

TEST_P(WalkScenario, AltAloneJumpsUp) {
    const Vec4 start = c().position;
    float highest = start.y;
    for (int i = 0; i < 100; ++i) {
        // Alt is let go after three frames, so the jump must finish and return to standing by
        // itself.
        frame(i < 3 ? Keys{kAlt} : Keys{});
        highest = std::min(highest, c().position.y);
    }
    EXPECT_LT(highest, start.y - 500);
    EXPECT_NEAR(c().position.x, start.x, 1.0);
    EXPECT_TRUE(c().onGround);
    EXPECT_EQ(state(), 2);
}

TEST_P(WalkScenario, PlacedAtTheCameraItStandsThere) {
    // This local camera hides the fixture's one. frame() still steps with the fixture's camera, so
    // the placing camera stays where it is set.
    Camera camera;
    camera.position = make(2 * 1024 + 512, -1000, 2 * 1024 + 512);
    camera.yaw = 30;
    placeCharacterAtCamera(*level, camera);
    EXPECT_EQ(c().room, 0);
    // The view looks along -(sin yaw, cos yaw), so facing the same way as the camera takes a half
    // turn: 30 - 180 = -150.
    EXPECT_FLOAT_EQ(c().angleDegrees, -150);
    EXPECT_FLOAT_EQ(c().position.x, camera.position.x);
    for (int i = 0; i < 60; ++i)
        frame({});
    EXPECT_TRUE(c().onGround);
    EXPECT_FLOAT_EQ(c().position.y, -1);
    EXPECT_FLOAT_EQ(c().position.x, camera.position.x);

    camera.position = make(-90000, 0, 0); // outside every room: no room, and no movement
    placeCharacterAtCamera(*level, camera);
    EXPECT_EQ(c().room, -1);
    for (int i = 0; i < 10; ++i)
        frame(Keys{kUp});
    EXPECT_FLOAT_EQ(c().position.x, -90000);
}

TEST_P(WalkScenario, TheFollowCameraTrailsTheCharacter) {
    // Starts the target far off, so that only easing over many frames can bring it behind the
    // character.
    camera.targetPosition = make(0, -5000, 0);
    for (int i = 0; i < 200; ++i)
        frame({});
    // Behind (heading +x: smaller x) and above the character, looking along +x (the view looks
    // along -(sin yaw, cos yaw)) and down (a positive pitch).
    EXPECT_NEAR(camera.targetPosition.x, c().position.x - 1250, 5);
    EXPECT_NEAR(camera.targetPosition.y, c().position.y - 800, 5);
    // fmod keeps the sign of its argument, so adding two turns first makes a yaw of -90 compare as
    // 270.
    EXPECT_NEAR(std::fmod(camera.targetYaw + 720, 360), 270, 1);
    EXPECT_GT(camera.targetPitch, 0);
}

// Whether the point and the points `margin` away from it along the axes lie in some room's
// open space (between its floor and ceiling, in a sector that is not a wall): a view from there
// keeps its near plane out of every wall, floor and ceiling.
bool inTheOpen(const Level &level, Vec4 p, float margin) {
    auto open = [&level](Vec4 q) {
        const int32_t rooms = level.generation == 5 ? level.roomsTRC.count() : level.rooms.count();
        for (int32_t r = 0; r < rooms; ++r) {
            const Sector *s = gridSectorAt(level, r, q);
            if (!s || s->floor == kWallMarker || s->ceiling == kWallMarker) continue;
            if (ceilingHeightAt(level, r, q) <= q.y && q.y <= floorHeightAt(level, r, q)) return true;
        }
        return false;
    };
    const Vec4 probes[] = {make(0, 0, 0),       make(margin, 0, 0), make(-margin, 0, 0), make(0, margin, 0),
                           make(0, -margin, 0), make(0, 0, margin), make(0, 0, -margin)};
    for (const Vec4 &probe : probes)
        if (!open(add(p, probe))) return false;
    return true;
}

using Triangle = std::array<Vec4, 3>;

// Every face of every room, in world units: what the view draws.
std::vector<Triangle> roomTriangles(const Level &level) {
    std::vector<Triangle> out;
    auto add = [&out](const Face &f, auto corner) {
        out.push_back({corner(f.vertices[0]), corner(f.vertices[1]), corner(f.vertices[2])});
        if (f.vertexCount == 4)
            out.push_back({corner(f.vertices[0]), corner(f.vertices[2]), corner(f.vertices[3])});
    };
    for (int32_t r = 0; r < level.rooms.count(); ++r) {
        const Room &room = level.rooms[r];
        for (int32_t i = 0; i < room.geometry.faces.count(); ++i)
            add(room.geometry.faces[i], [&room](uint16_t v) {
                const RoomVertex &p = room.geometry.vertices[v];
                return make(float(p.x + room.x), p.y, float(p.z + room.z));
            });
    }
    for (int32_t r = 0; r < level.roomsTRC.count(); ++r) {
        const RoomTRC &room = level.roomsTRC[r];
        for (int32_t l = 0; l < room.layers.count(); ++l) {
            const RoomLayer &layer = room.layers[l];
            for (int32_t i = 0; i < layer.faces.count(); ++i)
                add(layer.faces[i], [&room, &layer](uint16_t v) {
                    const LayerVertex &p = layer.vertices[v];
                    return make(p.x + room.roomX, p.y, p.z + room.roomZ);
                });
        }
    }
    return out;
}

// Whether the segment from a to b passes through the triangle (either side).
bool crosses(Vec4 a, Vec4 b, const Triangle &t) {
    const Vec4 d = subtract(b, a), e1 = subtract(t[1], t[0]), e2 = subtract(t[2], t[0]);
    const Vec4 p = cross(d, e2);
    const float det = dot(e1, p);
    if (std::fabs(det) < 1e-6f) return false;
    const Vec4 s = subtract(a, t[0]);
    const float u = dot(s, p) / det;
    const Vec4 q = cross(s, e1);
    const float v = dot(d, q) / det, at = dot(e2, q) / det;
    return u >= 0 && v >= 0 && u + v <= 1 && at > 0.001f && at < 0.999f;
}

// From the middle of the hall towards each wall, the ledge, the stairs, both doors and the hole
// into the cellar, turning at the end of each run: the view never enters a wall, a floor or a
// ceiling, no face of the rooms comes between it and the character, and it still trails the
// character.
TEST_P(WalkScenario, TheFollowCameraStaysInTheRooms) {
    const struct {
        const char *what;
        float x, z, heading;
    } runs[] = {
        {"+x through the door to the gallery", 4.5f, 3.5f, 90},
        {"+x and +z towards the ledge", 4.5f, 3.5f, 45},
        {"+z onto the ramp", 4.5f, 3.5f, 0},
        {"-x up the stairs", 2.5f, 1.5f, 270},
        {"-x against the top stair", 4.5f, 4.5f, 270},
        {"-z through the hole to the cellar", 4.5f, 3.5f, 180},
        {"-z into the wall", 6.5f, 2.5f, 180},
        {"+x against the ledge", 5.5f, 5.5f, 90},
        {"+z through the door to the pool", 5.5f, 5.5f, 0},
    };
    const struct {
        int key, frames;
    } legs[] = {{0, 60}, {kUp, 150}, {kLeft, 45}, {kUp, 60}, {kRight, 90}, {kUp, 60}, {0, 60}};
    const std::vector<Triangle> faces = roomTriangles(*level);
    ASSERT_GT(faces.size(), 100u);
    for (const auto &run : runs) {
        SCOPED_TRACE(run.what);
        standAt(0, run.x * 1024, 0, run.z * 1024, run.heading);
        int frames = 0;
        for (const auto &leg : legs)
            for (int i = 0; i < leg.frames; ++i, ++frames) {
                frame(leg.key ? Keys{leg.key} : Keys{});
                const Vec4 v = camera.position, p = c().position;
                ASSERT_TRUE(inTheOpen(*level, v, 8))
                    << "frame " << frames << " camera " << v.x << " " << v.y << " " << v.z << " character "
                    << p.x << " " << p.y << " " << p.z;
                // Nor does the view come so near that the character fills it (once it has come
                // behind the character after the jump to the start of the run).
                if (frames >= legs[0].frames)
                    ASSERT_GT(length(subtract(v, add(p, make(0, -kLookAtHeight, 0)))), 300)
                        << "frame " << frames << " camera " << v.x << " " << v.y << " " << v.z
                        << " character " << p.x << " " << p.y << " " << p.z;
                // Nor does a face of the rooms come between the view and the character's chest (short
                // of the chest by the character's own reach: it may hug a wall or a step).
                const Vec4 chest = add(p, make(0, -700, 0));
                const Vec4 towards = normalise(subtract(v, chest));
                for (const Triangle &t : faces)
                    ASSERT_FALSE(crosses(v, add(chest, scale(towards, 128)), t))
                        << "frame " << frames << " camera " << v.x << " " << v.y << " " << v.z
                        << " character " << p.x << " " << p.y << " " << p.z;
            }
        EXPECT_LT(length(subtract(camera.position, c().position)), 1250 + 800 + 100) << "still following";
        EXPECT_GT(camera.position.y, c().position.y - 800 - 50) << "not above its wanted height";
    }
}

TEST_P(WalkScenario, WithoutACharacterWalkingDoesNothing) {
    // The character is found by type 0, so another type leaves the level without one although the
    // item still exists.
    c().typeId = 99;
    const Vec4 start = c().position;
    for (int i = 0; i < 20; ++i)
        frame(Keys{kUp, kAlt});
    EXPECT_FLOAT_EQ(c().position.x, start.x);
    EXPECT_FLOAT_EQ(c().position.y, start.y);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
std::string formatName(const ::testing::TestParamInfo<levelgen::Format> &info) {
    return levelgen::formatName(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryGeneration, WalkScenario,
                         ::testing::Values(levelgen::Format::PHD, levelgen::Format::TR2,
                                           levelgen::Format::TR3_38, levelgen::Format::TR4,
                                           levelgen::Format::TRC),
                         formatName);

// Needs no loaded level: it gathers the state ids of the generated animations, where several may
// share a state, and looks up each required one.
TEST(WalkAnimations, EveryStateTheControlKnowsHasAnAnimation) {
    std::set<int> states;
    for (const auto &a : levelgen::characterAnimations())
        states.insert(a.stateId);
    for (int s : {0, 1, 2, 3, 5, 6, 7, 9, 11, 15, 16, 20, 21, 22, 25, 26, 27, 28, 39, 80})
        EXPECT_TRUE(states.count(s)) << "state " << s;
}

} // namespace
