// The demo character's animation set, written as a table of states: each row names its pose
// cycle, length, speed, what follows it, the states it may change to and a jump command. The
// keyframes swing the legs and arms of the 15-box figure built in demo.cpp.
#include "levelgen/walk_animations.h"

#include "levelgen/builder.h"
#include "levelgen/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace levelgen {
namespace {

constexpr double kPi = 3.14159265358979;

// Meshes of the figure: 0 hips, 1-3 left leg, 4-6 right leg, 7 torso, 8-10 right arm,
// 11-13 left arm, 14 head.
enum Mesh {
    Hips,
    LThigh,
    LShin,
    LFoot,
    RThigh,
    RShin,
    RFoot,
    Torso,
    RArm,
    RForearm,
    RHand,
    LArm,
    LForearm,
    LHand,
    Head
};

// A body posture in degrees; `pose` turns it into a keyframe.
struct Posture {
    double hipsY = -440;                // root height (y grows downwards)
    double lean = 0;                    // torso forward
    double leftLeg = 0, rightLeg = 0;   // thigh swing, forward positive
    double leftKnee = 0, rightKnee = 0; // shin bend
    double leftArm = 0, rightArm = 0;   // upper arm swing, forward positive
    double armsOut = 6;                 // upper arms away from the body
    double elbows = 8;                  // forearm bend
    double armsUp = 0;                  // both arms raised (reach, fall)
    double headTurn = 0;
};

uint16_t turn(double degrees) { return uint16_t(int(std::lround(degrees * 1024.0 / 360.0)) & 1023); }

Keyframe pose(const Posture &p) {
    Keyframe k;
    const int16_t box[6] = {-120, 120, -860, 20, -100, 120};
    for (int i = 0; i < 6; ++i)
        k.bbox[i] = box[i];
    k.offset = Vec3s{0, int16_t(std::lround(p.hipsY)), 0};
    k.rotations.assign(15, Rotation{});
    k.rotations[LThigh].x = turn(-p.leftLeg);
    k.rotations[RThigh].x = turn(-p.rightLeg);
    k.rotations[LShin].x = turn(p.leftKnee);
    k.rotations[RShin].x = turn(p.rightKnee);
    k.rotations[Torso].x = turn(-p.lean);
    k.rotations[RArm].x = turn(-p.rightArm - p.armsUp);
    k.rotations[LArm].x = turn(-p.leftArm - p.armsUp);
    k.rotations[RArm].z = turn(p.armsOut);
    k.rotations[LArm].z = turn(-p.armsOut);
    k.rotations[RForearm].x = turn(-p.elbows);
    k.rotations[LForearm].x = turn(-p.elbows);
    k.rotations[Head].y = turn(p.headTurn);
    return k;
}

// Pose cycles: t runs over 0..1 across the animation's keyframes.
using Cycle = std::function<Posture(double t)>;

Posture stride(double t, double legs, double knees, double arms, double bob, double lean) {
    const double s = std::sin(2 * kPi * t);
    Posture p;
    p.hipsY = -440 + bob * std::fabs(std::cos(2 * kPi * t));
    p.lean = lean;
    p.leftLeg = legs * s, p.rightLeg = -legs * s;
    p.leftKnee = knees * std::max(0.0, -s), p.rightKnee = knees * std::max(0.0, s);
    p.leftArm = -arms * s, p.rightArm = arms * s;
    return p;
}

const Cycle kIdle = [](double t) {
    Posture p;
    p.hipsY = -440 + 4 * std::sin(2 * kPi * t);
    p.armsOut = 6 + 3 * std::sin(2 * kPi * t);
    p.headTurn = 20 * std::sin(2 * kPi * t);
    return p;
};
const Cycle kWalk = [](double t) { return stride(t, 25, 30, 20, -10, 3); };
const Cycle kRun = [](double t) { return stride(t, 45, 70, 40, -30, 12); };
const Cycle kBackStep = [](double t) { return stride(1 - t, 20, 25, 15, -8, -3); };
const Cycle kSideStep = [](double t) {
    Posture p;
    p.hipsY = -440 + 10 * std::sin(kPi * t);
    p.armsOut = 10 + 8 * std::sin(kPi * t);
    p.leftKnee = p.rightKnee = 15 * std::sin(kPi * t);
    return p;
};
const Cycle kTurn = [](double t) {
    Posture p = stride(t, 10, 20, 5, 0, 0);
    p.headTurn = 10;
    return p;
};
const Cycle kCrouch = [](double t) {
    Posture p;
    p.hipsY = -300 + 6 * std::sin(2 * kPi * t);
    p.lean = 25;
    p.leftLeg = p.rightLeg = 50;
    p.leftKnee = p.rightKnee = 100;
    p.elbows = 40;
    return p;
};
const Cycle kReady = [](double t) {
    Posture p = kCrouch(t);
    p.hipsY = -360 - 20 * t;
    p.lean = 15;
    p.leftArm = p.rightArm = -20;
    return p;
};
const Cycle kAirborne = [](double t) {
    Posture p;
    p.lean = 10;
    p.leftLeg = 30 + 10 * std::sin(2 * kPi * t), p.rightLeg = -20;
    p.leftKnee = 60, p.rightKnee = 20;
    p.armsUp = 40;
    p.armsOut = 20;
    return p;
};
const Cycle kFall = [](double t) {
    Posture p;
    p.leftLeg = 10 * std::sin(2 * kPi * t), p.rightLeg = -p.leftLeg;
    p.leftKnee = p.rightKnee = 20;
    p.armsUp = 120 + 15 * std::sin(2 * kPi * t);
    p.armsOut = 30;
    return p;
};
const Cycle kReach = [](double) {
    Posture p = kAirborne(0);
    p.armsUp = 170;
    p.armsOut = 10;
    return p;
};
const Cycle kRoll = [](double t) {
    Posture p = kCrouch(0);
    p.lean = 40 + 320 * t;
    p.hipsY = -250;
    return p;
};

// A state change: to `goal` through the animation named `to`, from the frames `from`..`until`
// of this animation (fractions of its length), entering `to` at its first frame.
struct Change {
    uint16_t goal;
    const char *to;
    double from = 0, until = 1;
};

struct StateRow {
    const char *name;
    uint16_t state;
    Cycle cycle;
    int keyframes;
    uint8_t frameRate; // a keyframe lasts frameRate + 1 ticks
    double speed;      // units per frame (the control scales it per state)
    double accel;      // added to the speed at every keyframe
    const char *next;  // what plays after the last keyframe
    double nextAt;     // where in `next` it starts (fraction of its length)
    int jump;          // vertical jump impulse of the jump command (0: none)
    std::vector<Change> changes;
};

// Goals every grounded animation answers.
const std::vector<Change> kFromStand = {
    {0, "walk"},       {1, "run"},         {5, "hop back"},   {16, "walk back"}, {6, "turn left"},
    {7, "turn right"}, {21, "step right"}, {22, "step left"}, {15, "ready"},     {9, "fall"},
    {39, "crouch"},    {80, "roll"},       {20, "fast turn"},
};

const std::vector<StateRow> &stateTable() {
    static const std::vector<StateRow> rows = {
        // name          state cycle     keys rate speed accel next           at   jump changes
        {"stand", 2, kIdle, 24, 4, 0, 0, "stand", 0, 0, kFromStand},
        {"walk", 0, kWalk, 16, 1, 20, 0, "walk", 0, 0, {{2, "stand"}, {1, "run"}, {9, "fall"}}},
        {"run", 1, kRun, 12, 0, 40, 0.75, "run", 0, 0, {{2, "stand"}, {0, "walk"}, {3, "jump"}, {9, "fall"}}},
        {"jump",
         3,
         kAirborne,
         16,
         1,
         0,
         0,
         "jump",
         0.5,
         -60,
         {{2, "stand"}, {1, "run"}, {11, "reach"}, {9, "fall"}}},
        {"hop back", 5, kBackStep, 10, 1, 24, -1, "stand", 0, 0, {{16, "walk back", 0.5, 1}}},
        {"walk back", 16, kBackStep, 16, 1, 12, 0, "walk back", 0, 0, {{2, "stand"}}},
        {"turn left",
         6,
         kTurn,
         12,
         1,
         0,
         0,
         "turn left",
         0,
         0,
         {{2, "stand"}, {7, "turn right"}, {1, "run"}, {0, "walk"}, {20, "fast turn"}}},
        {"turn right",
         7,
         kTurn,
         12,
         1,
         0,
         0,
         "turn right",
         0,
         0,
         {{2, "stand"}, {6, "turn left"}, {1, "run"}, {0, "walk"}, {20, "fast turn"}}},
        {"fast turn", 20, kTurn, 8, 0, 0, 0, "fast turn", 0, 0, {{2, "stand"}}},
        {"fall", 9, kFall, 12, 1, 0, 0, "fall", 0, 0, {{2, "stand"}}},
        {"reach", 11, kReach, 8, 1, 0, 0, "reach", 0, 0, {{2, "stand"}, {9, "fall"}}},
        {"ready",
         15,
         kReady,
         10,
         1,
         0,
         0,
         "up jump",
         0,
         0,
         {{3, "jump"}, {25, "back jump"}, {26, "right jump"}, {27, "left jump"}}},
        {"up jump", 28, kAirborne, 12, 1, 0, 0, "up jump", 0.5, 0, {{2, "stand", 0.25, 1}, {9, "fall"}}},
        {"back jump",
         25,
         kAirborne,
         12,
         1,
         0,
         0,
         "back jump",
         0.5,
         -50,
         {{2, "stand", 0.25, 1}, {9, "fall"}}},
        {"right jump",
         26,
         kAirborne,
         12,
         1,
         0,
         0,
         "right jump",
         0.5,
         -50,
         {{2, "stand", 0.25, 1}, {9, "fall"}}},
        {"left jump",
         27,
         kAirborne,
         12,
         1,
         0,
         0,
         "left jump",
         0.5,
         -50,
         {{2, "stand", 0.25, 1}, {9, "fall"}}},
        // A side step and a crouch play through before the figure stands again.
        {"step right", 21, kSideStep, 8, 1, 10, 0, "step right", 0, 0, {{2, "stand", 0.85, 1}}},
        {"step left", 22, kSideStep, 8, 1, 10, 0, "step left", 0, 0, {{2, "stand", 0.85, 1}}},
        {"crouch", 39, kCrouch, 16, 2, 0, 0, "crouch", 0, 0, {{2, "stand", 0.9, 1}}},
        {"roll", 80, kRoll, 16, 0, 0, 0, "stand", 0, 0, {}},
    };
    return rows;
}

int32_t fixed16(double v) { return int32_t(std::lround(v * 65536.0)); }

} // namespace

const std::vector<WalkAnimationInfo> &characterAnimations() {
    static const std::vector<WalkAnimationInfo> info = [] {
        std::vector<WalkAnimationInfo> out;
        for (const StateRow &row : stateTable())
            out.push_back({row.name, row.state});
        return out;
    }();
    return info;
}

uint16_t addCharacterAnimations(LevelDesc &L) {
    const std::vector<StateRow> &rows = stateTable();
    uint16_t frame = 0;
    for (const Animation &a : L.animations)
        frame = std::max<uint16_t>(frame, uint16_t(a.frameStart + a.keyframes.size()));
    const uint16_t first = uint16_t(L.animations.size());
    std::map<std::string, uint16_t> index, start;
    std::map<std::string, int> length;
    for (size_t i = 0; i < rows.size(); ++i) {
        index[rows[i].name] = uint16_t(first + i);
        start[rows[i].name] = frame;
        length[rows[i].name] = rows[i].keyframes;
        frame = uint16_t(frame + rows[i].keyframes);
    }
    auto frameIn = [&](const std::string &name, double at) {
        return uint16_t(start.at(name) + std::min(length.at(name) - 1, int(at * length.at(name))));
    };
    for (const StateRow &row : rows) {
        Animation a;
        for (int k = 0; k < row.keyframes; ++k)
            a.keyframes.push_back(pose(row.cycle(double(k) / row.keyframes)));
        a.frameRate = row.frameRate;
        a.stateId = row.state;
        a.speed = fixed16(row.speed);
        a.accel = fixed16(row.accel);
        a.frameStart = start.at(row.name);
        a.nextAnimation = index.at(row.next);
        a.nextFrame = frameIn(row.next, row.nextAt);
        a.stateChangeIndex = uint16_t(L.stateChanges.size());
        for (const Change &c : row.changes) {
            // Each change has one dispatch over its frame range, into the start of the target.
            StateChange sc;
            sc.stateId = c.goal;
            sc.dispatchCount = 1;
            sc.dispatchIndex = uint16_t(L.dispatches.size());
            L.stateChanges.push_back(sc);
            AnimDispatch d;
            d.low = int16_t(frameIn(row.name, c.from));
            d.high = int16_t(frameIn(row.name, c.until));
            d.nextAnimation = int16_t(index.at(c.to));
            d.nextFrame = int16_t(start.at(c.to));
            L.dispatches.push_back(d);
        }
        a.stateChangeCount = uint16_t(row.changes.size());
        a.commandIndex = uint16_t(L.animCommands.size());
        if (row.jump) {
            // Command 2: vertical impulse, horizontal impulse; command 0 a sound, for the log.
            L.animCommands.insert(L.animCommands.end(), {2, uint16_t(int16_t(row.jump)), 0, 0, 70, 0});
            a.commandCount = 2;
        }
        L.animations.push_back(a);
    }
    return first;
}

LevelDesc walkLevel() {
    LevelDesc L;
    L.pages.push_back(flatPage(170, 160, 140));
    TexCache tex(L);
    const uint16_t t = tex.quad(0, 0, 0, 64, 64);
    // Rooms: 0 hall, 1 side room (east, through a door), 2 room below the hall.
    std::vector<Grid> g;
    g.emplace_back(0, 0, 6, 6);
    g.emplace_back(4 * 1024, 0, 4, 4);
    g.emplace_back(0, 0, 4, 4);
    g[0].open(0, -3072);
    g[1].open(0, -2048);
    g[2].open(2048, 512);
    for (Grid &grid : g) {
        grid.floorTex = grid.wallTex = grid.ceilingTex = t;
        grid.light = {grid.x + 2048, -1024, grid.z + 2048};
    }
    g[0].at(1, 1).floor = -256;                                      // a step of 256
    g[0].at(1, 4).floor = -768;                                      // a ledge of 768
    g[0].at(3, 1).floor = -512, g[0].at(3, 1).slopeX = 2;            // a slope
    g[0].at(3, 4).cornerCode = 7, g[0].at(3, 4).cornerWord = 0x2000; // a triangulated floor
    door(g, 0, 5, 2, 1);
    hole(g, 0, 2, 2, 2);
    L.rooms.resize(g.size());
    for (size_t i = 0; i < g.size(); ++i)
        buildRoom(L, L.rooms[i], g[i], tex);

    for (int m = 0; m < 15; ++m)
        L.meshes.push_back(boxMesh({-30, 0, -30}, {30, 120, 30}, t));
    const uint32_t tree = uint32_t(L.meshTrees.size());
    for (int node = 1; node < 15; ++node)
        for (int v : {0, 0, node == 7 ? -40 : 120, 0})
            L.meshTrees.push_back(v);
    Movable character;
    character.objectId = kCharacterObjectId;
    character.meshCount = 15;
    character.meshTreeIndex = tree;
    character.animation = addCharacterAnimations(L);
    L.movables.push_back(character);
    Item it;
    it.typeId = 0;
    it.x = 2 * 1024 + 512, it.z = 3 * 1024 + 512;
    it.angle = 16384; // facing +x
    L.items.push_back(it);
    return L;
}

} // namespace levelgen
