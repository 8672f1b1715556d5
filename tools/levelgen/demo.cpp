// Ready-made levels: the demo level, the tiny fixture and the large benchmark level.
#include <array>
#include <cmath>
#include <filesystem>

#include "levelgen/builder.h"
#include "levelgen/levelgen.h"
#include "levelgen/textures.h"
#include "levelgen/walk_animations.h"

namespace levelgen {
namespace {

// Builds three level descriptions in memory and writes the demo one to disk in several formats.
// Each builder adds texture pages, cuts regions out of them through a TexCache, lays rooms out as
// Grids, links these with doors and holes, and then has buildRoom turn each grid into a room.
// Meshes, trees, animations, movables and items follow, tied together by plain indices into the
// vectors of the LevelDesc, so the order of the pushes matters. Small helpers do the unit
// conversions and return the index or record the next step needs.
constexpr double kPi = 3.14159265358979;

// Object ids of the demo's own movables and sprite sequence (no meaning to the viewer).
constexpr uint32_t kIdolId = 120, kBladeId = 121, kPickupId = 130;
constexpr uint16_t kPillarId = 10, kCrateId = 11;
// Large level movables: above every sky and skin id and the fourth-generation name table.
constexpr uint32_t kLargeFirstId = 1000;

// The swatches sit four to a row in 64 by 64 cells on page 2: s = 5 gives x = 64, y = 64.
uint16_t swatch(TexCache &tex, int s) { return tex.quad(2, (s % 4) * 64, (s / 4) * 64, 64, 64); }

// Appends mesh tree nodes (flags, x, y, z) and returns the word index of the first.
uint32_t addTree(LevelDesc &L, const std::vector<std::array<int, 4>> &nodes) {
    // The index counts ints, not nodes. A node is four ints, so after a tree of 14 nodes the next
    // one starts 56 further on.
    uint32_t at = uint32_t(L.meshTrees.size());
    for (const auto &n : nodes)
        for (int v : n)
            L.meshTrees.push_back(v);
    return at;
}

// Level-wide frame numbers: each animation starts after the frames of the previous ones.
uint16_t nextFrameStart(const LevelDesc &L) {
    // Each pass overwrites f, so the last animation decides and an empty level gives 0. This holds
    // only while animations are pushed in frame order, each with its own frameStart filled in.
    uint16_t f = 0;
    for (const Animation &a : L.animations)
        f = uint16_t(a.frameStart + a.keyframes.size());
    return f;
}

// The box is ordered min x, max x, min y, max y, min z, max z. There is one zero rotation per
// mesh, so a caller can turn mesh i through rotations[i] at once.
Keyframe pose(int meshes, Vec3s offset, std::array<int16_t, 6> box) {
    Keyframe k;
    for (int i = 0; i < 6; ++i)
        k.bbox[i] = box[i];
    k.offset = offset;
    k.rotations.assign(size_t(meshes), Rotation{});
    return k;
}

// A full turn is 1024 steps, and the mask wraps negative angles and whole turns into 0..1023: 90
// degrees gives 256, 360 gives 0, and -35 rounds to -100 and becomes 924.
uint16_t turn(double degrees) { return uint16_t(int(std::lround(degrees * 1024.0 / 360.0)) & 1023); }

// The character: 15 boxes (hips, legs, torso, arms, head) in the usual order of the series:
// 0 hips, 1-3 left leg, 4-6 right leg, 7 torso, 8-10 right arm, 11-13 left arm, 14 head.
struct Body {
    // firstMesh indexes L.meshes, where the 15 meshes lie in a row; tree is the int index that
    // addTree returned.
    uint16_t firstMesh;
    uint32_t tree;
};

// The order of the box calls is the mesh order, and tree node i places mesh i + 1, so 15 boxes
// need 14 nodes. Moving or adding a box means changing the tree with it, as well as the 15s given
// to movable and pose.
Body addCharacterMeshes(LevelDesc &L, TexCache &tex, bool joints) {
    uint16_t first = uint16_t(L.meshes.size());
    auto box = [&](V3 a, V3 b, int sw) {
        if (joints) {
            // Joints ignore the size and swatch passed in: each call still adds one mesh, a small
            // black cube centred on the pivot, so the count and the tree match those of the body.
            L.meshes.push_back(boxMesh({-22, -22, -22}, {22, 22, 22}, swatch(tex, SwBlack)));
            return;
        }
        L.meshes.push_back(boxMesh(a, b, swatch(tex, sw), false, 0x7BDE, 0x5294));
    };
    box({-80, -40, -50}, {80, 40, 50}, SwTrousers); // hips
    // Both sides get identical boxes, hanging down from a pivot at y = 0. What puts them left or
    // right is only the x offset in the tree below.
    for (int side = 0; side < 2; ++side) {
        box({-32, 0, -32}, {32, 200, 32}, SwTrousers); // thigh
        box({-26, 0, -26}, {26, 200, 26}, SwSkin);     // shin
        box({-28, 0, -30}, {28, 20, 70}, SwBoots);     // foot
    }
    box({-90, -250, -50}, {90, 0, 50}, SwShirt); // torso
    for (int side = 0; side < 2; ++side) {
        box({-25, 0, -25}, {25, 170, 25}, SwSkin); // upper arm
        box({-22, 0, -22}, {22, 150, 22}, SwSkin); // forearm
        box({-20, 0, -15}, {20, 60, 15}, SwSkin);  // hand
    }
    box({-55, -130, -60}, {55, 0, 60}, SwHair); // head
    // Flag 2 saves the current parent, 1 returns to the saved one, and 3 returns and saves it
    // again. The left thigh saves the hips, the right thigh goes back to them and keeps them for
    // the torso; the torso then serves both arms and the head in the same way. Without the pops
    // the right leg would hang from the left foot.
    uint32_t tree = addTree(L, {
                                   {2, 50, 30, 0},     // left thigh (push)
                                   {0, 0, 200, 0},     // shin
                                   {0, 0, 200, 0},     // foot
                                   {3, -50, 30, 0},    // right thigh (pop, push)
                                   {0, 0, 200, 0},     // shin
                                   {0, 0, 200, 0},     // foot
                                   {1, 0, -40, 0},     // torso (pop)
                                   {2, -115, -230, 0}, // right upper arm (push)
                                   {0, 0, 170, 0},     // forearm
                                   {0, 0, 150, 0},     // hand
                                   {3, 115, -230, 0},  // left upper arm (pop, push)
                                   {0, 0, 170, 0},     // forearm
                                   {0, 0, 150, 0},     // hand
                                   {1, 0, -250, 0},    // head (pop)
                               });
    return Body{first, tree};
}

// The animation is made to repeat itself: its successor is the index it will get when pushed. The
// caller must therefore push the result before adding another animation, or nextAnimation and
// frameStart point to the wrong place.
Animation loopAnimation(const LevelDesc &L, int meshes, int frames, uint8_t rate, std::array<int16_t, 6> box,
                        void (*rotate)(Keyframe &, double)) {
    Animation a;
    a.frameRate = rate;
    a.frameStart = nextFrameStart(L);
    a.nextAnimation = uint16_t(L.animations.size());
    a.nextFrame = a.frameStart;
    for (int i = 0; i < frames; ++i) {
        Keyframe k = pose(meshes, {0, 0, 0}, box);
        // The phase runs from 0 up to, but not including, 1. With 32 frames the last is 31/32, so
        // the step back to frame 0 is as large as the others and no pose appears twice.
        rotate(k, double(i) / frames);
        a.keyframes.push_back(k);
    }
    return a;
}

// An animation of -1 is passed for movables that have none and stand in the rest pose instead.
Movable movable(uint32_t id, uint16_t meshCount, uint16_t firstMesh, uint32_t tree, int animation,
                Keyframe rest = {}) {
    Movable m;
    m.objectId = id;
    m.meshCount = meshCount;
    m.startingMesh = firstMesh;
    m.meshTreeIndex = tree;
    m.animation = animation;
    m.pose = rest;
    // A default rest pose has no rotations; filling it in gives one for each mesh.
    if (m.pose.rotations.empty()) m.pose.rotations.assign(meshCount, Rotation{});
    return m;
}

Item item(int type, int room, int x, int y, int z, int angleDeg = 0) {
    Item it;
    it.typeId = int16_t(type);
    it.room = int16_t(room);
    it.x = x;
    it.y = y;
    it.z = z;
    // A quarter turn is 16384, so angles from 180 degrees up wrap to negative values in 16 bits:
    // 270 gives 49152, stored as -16384.
    it.angle = int16_t(angleDeg * 16384 / 90);
    return it;
}

RoomStatic placeStatic(int x, int y, int z, uint16_t id, uint8_t grey, int rotationDeg = 0) {
    RoomStatic s;
    s.x = x;
    s.y = y;
    s.z = z;
    s.meshId = id;
    s.rotation = uint16_t(rotationDeg * 16384 / 90);
    // The multiplication copies the grey byte into the three colour channels: 230 (0xE6) becomes
    // 0xE6E6E6.
    s.rgb = uint32_t(grey) * 0x010101u;
    s.fromRgb = true;
    return s;
}

} // namespace

// Rooms are built before the water and plants, which are placed relative to a room's origin and
// appended to it. Meshes come before the statics and movables that name them by index.
LevelDesc demoLevel() {
    LevelDesc L;
    L.pages = demoPages();
    TexCache tex(L);
    const uint16_t stone = tex.quad(0, 0, 0, 128, 128), brick = tex.quad(0, 128, 0, 128, 128);
    const uint16_t woodT = tex.quad(0, 0, 128, 128, 128), tiles = tex.quad(0, 128, 128, 128, 128);
    uint16_t water[4];
    for (int f = 0; f < 4; ++f)
        water[f] = tex.quad(1, (f % 2) * 128, (f / 2) * 128, 128, 128, 1);
    L.animatedRanges.push_back({water[0], water[1], water[2], water[3]});

    // Rooms: 0 hall, 1 gallery (east), 2 pool (south), 3 cellar (below the hall).
    std::vector<Grid> g;
    // Neighbouring grids overlap by two sectors, the wall ring of each lying over the other's
    // interior. The gallery starts at x = 6 * 1024, so its column 0 is the hall's column 6 and its
    // column 1 is the hall's column 7.
    g.emplace_back(0, 0, 8, 8);
    g.emplace_back(6 * 1024, 0, 7, 7);
    g.emplace_back(4 * 1024, 6 * 1024, 5, 6);
    g.emplace_back(2 * 1024, 1 * 1024, 5, 4);
    // These references are taken once the four grids exist. Another emplace_back on g after this
    // point could move the vector's storage and leave them dangling.
    Grid &hall = g[0];
    hall.open(0, -3072);
    hall.floorTex = tiles, hall.wallTex = brick, hall.ceilingTex = stone;
    hall.light = {4096, -2048, 4096};
    hall.tint[0] = 255, hall.tint[1] = 236, hall.tint[2] = 200;
    // The steps are at -256, -512, -768 and -1024, the last level with the platform set just
    // below.
    for (int i = 0; i < 4; ++i)
        hall.at(1, 1 + i).floor = -256 * (i + 1); // stairs up to the platform
    for (int cx = 1; cx <= 2; ++cx)
        for (int cz = 5; cz <= 6; ++cz)
            hall.at(cx, cz).floor = -1024;
    // The two ramp cells are 512 apart in height, and the upper one has the platform's height of
    // -1024.
    hall.at(4, 6).floor = -512, hall.at(4, 6).slopeX = -2; // ramp rising towards the platform
    hall.at(3, 6).floor = -1024, hall.at(3, 6).slopeX = -2;
    for (int cz = 1; cz <= 4; ++cz)
        hall.at(1, cz).floorTex = stone;
    hall.at(3, 6).floorTex = hall.at(4, 6).floorTex = stone;
    hall.at(6, 5).floor = -768, hall.at(6, 5).floorTex = stone; // a ledge too high to step onto

    Grid &gallery = g[1];
    gallery.open(0, -2560);
    gallery.floorTex = woodT, gallery.wallTex = woodT, gallery.ceilingTex = woodT;
    gallery.light = {9 * 1024, -1800, 3 * 1024};
    gallery.tint[0] = 255, gallery.tint[1] = 220, gallery.tint[2] = 170;
    // a mound of four triangulated sectors peaking at their shared corner
    const struct {
        int cx, cz, code;
        uint16_t word;
    } mound[4] = {{2, 2, 8, 0x2000}, {3, 2, 7, 0x0200}, {2, 3, 7, 0x0002}, {3, 3, 8, 0x0020}};
    // The four sectors meet at one point, which is the far x, far z corner of (2, 2) but the near
    // x, near z corner of (3, 3). That is why each word has its single non-zero digit in a
    // different place, and why the split codes alternate diagonally.
    for (const auto &m : mound) {
        Cell &c = gallery.at(m.cx, m.cz);
        c.floor = -512;
        c.cornerCode = m.code;
        c.cornerWord = m.word;
        c.floorTex = stone;
    }

    Grid &pool = g[2];
    pool.open(0, -2048);
    pool.floorTex = stone, pool.wallTex = stone, pool.ceilingTex = brick;
    pool.light = {6 * 1024, -1500, 8 * 1024};
    pool.tint[0] = 190, pool.tint[1] = 225, pool.tint[2] = 255;
    for (int cx = 1; cx <= 3; ++cx)
        for (int cz = 2; cz <= 3; ++cz)
            pool.at(cx, cz).floor = 512;

    Grid &cellar = g[3];
    // The cellar's ceiling is at 0, the height of the hall floor around the holes, so the two
    // rooms meet there without a gap.
    cellar.open(2048, 0);
    cellar.floorTex = stone, cellar.wallTex = stone, cellar.ceilingTex = stone;
    cellar.light = {3584, 1024, 2560};
    cellar.lightRadius = 4096;
    cellar.tint[0] = 160, cellar.tint[1] = 170, cellar.tint[2] = 200;

    // Links go in after open() has set the interiors and before buildRoom, which only reads the
    // grids. Hall cell (7, 3) lies over gallery cell (1, 3), and hall cell (3, 2) over cellar cell
    // (1, 1).
    door(g, 0, 7, 3, 1);
    door(g, 0, 5, 7, 2);
    hole(g, 0, 3, 2, 3);
    hole(g, 0, 4, 2, 3);

    L.rooms.resize(g.size());
    for (size_t i = 0; i < g.size(); ++i)
        buildRoom(L, L.rooms[i], g[i], tex);

    // Water surface: its own layer (a second layer in the fifth generation), double-sided.
    {
        RoomLayer surface;
        Room &r = L.rooms[2];
        // Slightly below the pool's rim at 0 and well above its sunken floor at 512. The loops
        // cover just the six sunken sectors, columns 1 to 3 and rows 2 to 3, so a change to those
        // cells must be repeated here.
        const int y = 64;
        int x0 = pool.x + 1024, x1 = pool.x + 4 * 1024, z0 = pool.z + 2 * 1024, z1 = pool.z + 4 * 1024;
        for (int x = x0; x < x1; x += 1024)
            for (int z = z0; z < z1; z += 1024) {
                uint16_t base = uint16_t(surface.vertices.size());
                const int pts[4][2] = {{x, z}, {x, z + 1024}, {x + 1024, z + 1024}, {x + 1024, z}};
                for (const auto &p : pts) {
                    RoomVertex v;
                    v.x = int16_t(p[0] - r.x), v.y = int16_t(y), v.z = int16_t(p[1] - r.z);
                    shadeVertex(v, 200, 225, 255);
                    surface.vertices.push_back(v);
                }
                Face f;
                for (int k = 0; k < 4; ++k)
                    f.v[k] = uint16_t(base + k);
                // The high bit marks the face as double-sided, so the surface shows from under
                // water too. The index is the first of the animated range, which makes the water
                // move.
                f.texture = uint16_t(water[0] | 0x8000);
                surface.rectangles.push_back(f);
            }
        r.extraLayers.push_back(surface);
    }

    // Sprites: two plants in the gallery, one beside the pool.
    L.spriteTextures.push_back(spriteRegion(3, 128, 0, 64, 64)); // 0 plant
    L.spriteTextures.push_back(spriteRegion(3, 192, 0, 32, 32)); // 1 pickup
    // The final 1 is the index of the pickup's sprite texture, and the plants name theirs as 0, so
    // the two pushes above must keep their order.
    L.spriteSequences.push_back(SpriteSequence{int32_t(kPickupId), -1, 1});
    auto plant = [&](int room, int x, int y, int z) {
        Room &r = L.rooms[room];
        RoomVertex v;
        v.x = int16_t(x - r.x), v.y = int16_t(y), v.z = int16_t(z - r.z);
        shadeVertex(v, 255, 255, 255);
        // The sprite takes the vertex count as its index before the vertex is pushed; swapping the
        // two lines would make it point one past its vertex.
        r.sprites.push_back(RoomSprite{uint16_t(r.vertices.size()), 0});
        r.vertices.push_back(v);
    };
    plant(1, 7 * 1024 + 300, 0, 1024 + 300);
    plant(1, 11 * 1024 + 700, 0, 5 * 1024 + 700);
    plant(2, 7 * 1024 + 600, 0, 7 * 1024 + 400);

    // Meshes
    Body body = addCharacterMeshes(L, tex, false);
    Body joints = addCharacterMeshes(L, tex, true);
    uint16_t skyMesh = uint16_t(L.meshes.size());
    // Built inside out, as the sky is seen from within the box.
    L.meshes.push_back(boxMesh({-4000, -3000, -4000}, {4000, 3000, 4000}, tex.quad(3, 0, 0, 128, 256), true,
                               0x7FFF, 0x6B5F));
    uint16_t idolMesh = uint16_t(L.meshes.size());
    L.meshes.push_back(boxMesh({-150, -300, -150}, {150, 0, 150}, stone, false, 0x7FFF, 0x4A52)); // pedestal
    {
        Mesh idol = boxMesh({-90, -260, -90}, {90, 0, 90}, swatch(tex, SwGold), false, 0x7FFF, 0x6318);
        idol.texturedRects[4].effects = 1; // the top glows
        L.meshes.push_back(idol);
    }
    uint16_t bladeMesh = uint16_t(L.meshes.size());
    // The arm hangs 1100 down from its pivot and the tree node puts the blade at its end. With the
    // blade's height of 120 this gives the 1220 in the animation's box.
    L.meshes.push_back(boxMesh({-40, 0, -40}, {40, 1100, 40}, swatch(tex, SwDarkWood))); // arm
    L.meshes.push_back(boxMesh({-300, 0, -20}, {300, 120, 20}, swatch(tex, SwMetal), false, 0x7FFF, 0x5AD6));
    uint16_t pillarMesh = uint16_t(L.meshes.size());
    {
        Mesh pillar = boxMesh({-200, -2560, -200}, {200, 0, 200}, stone);
        Mesh base = boxMesh({-280, -200, -280}, {280, 0, 280}, brick);
        // Face corners are indices into the mesh's own vertices, so those of the base must shift
        // by the pillar's vertex count, read before the base is appended. The lights run parallel
        // to the vertices and are joined in the same order.
        uint16_t off = uint16_t(pillar.vertices.size());
        pillar.vertices.insert(pillar.vertices.end(), base.vertices.begin(), base.vertices.end());
        pillar.lights.insert(pillar.lights.end(), base.lights.begin(), base.lights.end());
        for (Face f : base.texturedRects) {
            for (uint16_t &v : f.v)
                v = uint16_t(v + off);
            pillar.texturedRects.push_back(f);
        }
        L.meshes.push_back(pillar);
    }
    uint16_t crateMesh = uint16_t(L.meshes.size());
    L.meshes.push_back(boxMesh({-256, -512, -256}, {256, 0, 256}, swatch(tex, SwDarkWood)));

    L.staticMeshes.push_back(StaticMesh{kPillarId, pillarMesh});
    L.staticMeshes.push_back(StaticMesh{kCrateId, crateMesh});
    L.rooms[0].statics.push_back(placeStatic(3 * 1024 + 512, 0, 4 * 1024 + 512, kPillarId, 230));
    L.rooms[0].statics.push_back(placeStatic(5 * 1024 + 512, 0, 4 * 1024 + 512, kPillarId, 230));
    L.rooms[0].statics.push_back(placeStatic(6 * 1024 + 512, 0, 1 * 1024 + 512, kCrateId, 210, 30));
    L.rooms[3].statics.push_back(placeStatic(5 * 1024 + 400, 2048, 2 * 1024 + 500, kCrateId, 180, 10));

    // Animations: the character's set (standing idle first), then the idol turning and the
    // blade swinging.
    const int characterAnimation = addCharacterAnimations(L);
    const int idolAnimation = int(L.animations.size());
    // Only mesh 1 turns, so the pedestal stands still. The call reads L.animations before
    // push_back adds to it, which is why the stored successor equals idolAnimation.
    L.animations.push_back(loopAnimation(L, 2, 32, 1, {-150, 150, -560, 0, -150, 150},
                                         [](Keyframe &k, double t) { k.rotations[1].y = turn(360 * t); }));
    const int bladeAnimation = int(L.animations.size());
    // The root mesh swings and carries the blade with it: a sine over 40 frames, reaching 35
    // degrees at frame 10 and -35 at frame 30.
    L.animations.push_back(
        loopAnimation(L, 2, 40, 1, {-300, 300, 0, 1220, -60, 60},
                      [](Keyframe &k, double t) { k.rotations[0].z = turn(35 * std::sin(2 * kPi * t)); }));

    uint32_t idolTree = addTree(L, {{0, 0, -300, 0}});
    uint32_t bladeTree = addTree(L, {{0, 0, 1100, 0}});
    uint32_t skyTree = addTree(L, {{0, 0, 0, 0}});

    Keyframe skyPose = pose(1, {0, 0, 0}, {-4000, 4000, -3000, 3000, -4000, 4000});
    L.movables.push_back(movable(kCharacterObjectId, 15, body.firstMesh, body.tree, characterAnimation));
    // The skin and joints stand in the character's box, so their thumbnails come out the size of its own.
    Keyframe bodyPose = pose(15, {0, -440, 0}, {-120, 120, -860, 20, -100, 120});
    // The skins share the meshes and tree of the character. The several skin, joint and sky ids
    // live side by side because this one description is written out for all the formats.
    L.movables.push_back(movable(kSkinObjectIdGen3, 15, body.firstMesh, body.tree, -1, bodyPose));
    L.movables.push_back(movable(kSkinObjectIdGen45, 15, body.firstMesh, body.tree, -1, bodyPose));
    L.movables.push_back(movable(kJointsObjectIdGen45, 15, joints.firstMesh, joints.tree, -1, bodyPose));
    for (int gen = 2; gen <= 5; ++gen)
        L.movables.push_back(movable(skyObjectId(gen), 1, skyMesh, skyTree, -1, skyPose));
    L.movables.push_back(movable(kIdolId, 2, idolMesh, idolTree, idolAnimation));
    L.movables.push_back(movable(kBladeId, 2, bladeMesh, bladeTree, bladeAnimation));

    // Items: 0 the character, the idol on the platform, the blade in the gallery, a pickup.
    // The character faces the door to the gallery, with a clear view behind it for the camera.
    L.items.push_back(item(0, 0, 4 * 1024 + 512, 0, 3 * 1024 + 512, 90));
    // The point where the four platform cells meet, at the platform's height. The items' y values
    // have to follow the grids by hand: the blade hangs from the gallery ceiling at -2560, the
    // last pickup lies on the cellar floor at 2048.
    L.items.push_back(item(int(kIdolId), 0, 2 * 1024, -1024, 6 * 1024, 0));
    L.items.push_back(item(int(kBladeId), 1, 9 * 1024 + 512, -2560, 4 * 1024 + 512, 0));
    L.items.push_back(item(int(kPickupId), 2, 5 * 1024 + 512, 0, 7 * 1024 + 512, 0));
    L.items.push_back(item(int(kPickupId), 3, 3 * 1024 + 512, 2048, 3 * 1024 + 512, 0));
    L.skipped.cameras = 1;
    L.skipped.flybyCameras = 1;
    L.skipped.soundSources = 1;
    L.skipped.boxes = 2;
    L.skipped.overlaps = 2;
    return L;
}

// One room with a 2 by 2 interior, and one single-mesh movable standing at its centre. With no
// child mesh to place, it needs no mesh tree.
LevelDesc tinyLevel() {
    LevelDesc L;
    L.pages.push_back(flatPage(160, 150, 130));
    TexCache tex(L);
    uint16_t t = tex.quad(0, 0, 0, 64, 64);
    std::vector<Grid> g;
    g.emplace_back(0, 0, 4, 4);
    g[0].open(0, -2048);
    g[0].floorTex = g[0].wallTex = g[0].ceilingTex = t;
    g[0].light = {2048, -1024, 2048};
    L.rooms.resize(1);
    buildRoom(L, L.rooms[0], g[0], tex);
    L.meshes.push_back(boxMesh({-100, -400, -100}, {100, 0, 100}, t));
    Animation a;
    a.nextAnimation = 0;
    a.keyframes.push_back(pose(1, {0, 0, 0}, {-100, 100, -400, 0, -100, 100}));
    a.keyframes.push_back(pose(1, {0, 0, 0}, {-100, 100, -400, 0, -100, 100}));
    // A quarter turn, so that the two frames differ.
    a.keyframes[1].rotations[0].y = 256;
    L.animations.push_back(a);
    L.movables.push_back(movable(kCharacterObjectId, 1, 0, 0, 0));
    L.items.push_back(item(0, 0, 2048, 0, 2048));
    return L;
}

// The counts set the size of the level, and the contents follow from indices alone, with no random
// numbers drawn here.
LevelDesc largeLevel(int pages, int rooms, int meshes, int items) {
    LevelDesc L;
    for (int p = 0; p < pages; ++p)
        L.pages.push_back(noisePage(uint32_t(p)));
    TexCache tex(L);
    // Four regions per page, and at least four in total even for zero pages, so the modulo by
    // t.size() below never divides by zero.
    std::vector<uint16_t> t;
    for (int p = 0; p < std::max(1, pages); ++p)
        for (int q = 0; q < 4; ++q)
            t.push_back(tex.quad(p % std::max(1, pages), (q % 2) * 128, (q / 2) * 128, 128, 128));
    // Rooms of 6 x 6 sectors in a grid, 4 sectors apart so that neighbours overlap by their
    // walls, with doors between neighbours.
    int cols = std::max(1, int(std::ceil(std::sqrt(double(rooms)))));
    std::vector<Grid> g;
    for (int r = 0; r < rooms; ++r) {
        // With 10 rooms there are 4 columns, so room 5 is in column 1 of row 1 and starts at
        // (4096, 4096).
        g.emplace_back((r % cols) * 4 * 1024, (r / cols) * 4 * 1024, 6, 6);
        Grid &gr = g.back();
        gr.open(0, -2048 - 256 * (r % 3));
        gr.floorTex = t[(r * 3) % t.size()], gr.wallTex = t[(r * 3 + 1) % t.size()],
        gr.ceilingTex = t[(r * 3 + 2) % t.size()];
        gr.light = {gr.x + 3 * 1024, -1024, gr.z + 3 * 1024};
        gr.at(2, 2).floor = -256;
        gr.at(3, 3).slopeX = 1, gr.at(3, 3).floor = -256;
    }
    // A separate pass, because a door needs both of its grids to exist.
    for (int r = 0; r < rooms; ++r) {
        // Each pair gets two doors side by side, one called from either room: r's cell (5, 3) lies
        // over (1, 3) of the next room, whose cell (0, 2) lies over r's (4, 2). The second test
        // covers a last row that is not full.
        if (r % cols + 1 < cols && r + 1 < rooms) door(g, r, 5, 3, r + 1), door(g, r + 1, 0, 2, r);
        if (r + cols < rooms) door(g, r, 3, 5, r + cols), door(g, r + cols, 2, 0, r);
    }
    L.rooms.resize(size_t(rooms));
    for (int r = 0; r < rooms; ++r)
        buildRoom(L, L.rooms[r], g[r], tex);
    for (int m = 0; m < meshes; ++m) {
        int s = 40 + (m % 7) * 30;
        L.meshes.push_back(boxMesh({-s, -2 * s, -s}, {s, 0, s}, t[m % t.size()]));
    }
    // Movables of 5 meshes each with a short animation; the first is the character.
    int movables = std::max(1, meshes / 5);
    for (int m = 0; m < movables; ++m) {
        Animation a = loopAnimation(L, 5, 8, 1, {-200, 200, -400, 0, -200, 200}, [](Keyframe &k, double t) {
            // The swing grows with the mesh index: mesh 0 stays still while mesh 4 reaches 180
            // degrees. Negative angles are wrapped by turn.
            for (size_t i = 0; i < k.rotations.size(); ++i)
                k.rotations[i].y = turn(45 * std::sin(2 * kPi * t) * i);
        });
        L.animations.push_back(a);
        // Mesh 1 sits on mesh 0 and is saved as parent for two branches: meshes 2 and 3 on one
        // side, mesh 4 on the other.
        uint32_t tree = addTree(L, {{0, 0, -100, 0}, {2, 60, 0, 0}, {0, 0, -80, 0}, {1, -60, 0, 0}});
        // 12 meshes give two movables, starting at 0 and 5. With fewer than five meshes a single
        // movable starts at 0 and takes what there is.
        uint16_t first = uint16_t(std::min(m * 5, std::max(0, meshes - 5)));
        L.movables.push_back(movable(uint32_t(m == 0 ? 0 : kLargeFirstId + m), uint16_t(std::min(5, meshes)),
                                     first, tree, int(L.animations.size() - 1)));
    }
    L.staticMeshes.push_back(StaticMesh{1, 0});
    // More static-mesh definitions, never placed: enough to fill the edit mode's list of them.
    for (int m = 1; m < std::min(meshes, 16); ++m)
        L.staticMeshes.push_back(StaticMesh{uint32_t(100 + m), uint16_t(m)});
    // Sector (2, 3) keeps the floor at 0; the raised sector (2, 2) and the sloped (3, 3) are
    // beside it.
    for (int r = 0; r < rooms; ++r)
        L.rooms[r].statics.push_back(
            placeStatic(g[r].x + 2 * 1024 + 512, 0, g[r].z + 3 * 1024 + 512, 1, 200));
    for (int i = 0; i < items; ++i) {
        // Items are dealt out to the rooms in turn; the tests for zero rooms avoid a modulo by
        // zero and a read from the empty g.
        int r = rooms ? i % rooms : 0;
        int gx = rooms ? g[r].x : 0, gz = rooms ? g[r].z : 0;
        int type = i == 0 ? 0 : int(kLargeFirstId + (i % movables));
        if (movables == 1 && i) type = 0;
        L.items.push_back(
            item(type, r, gx + 1024 + (i * 131) % 3072, 0, gz + 1024 + (i * 257) % 3072, (i * 37) % 360));
    }
    return L;
}

// Some extensions occur twice for different formats, so the format is paired with each name rather
// than worked out from it.
std::vector<std::pair<std::string, Format>> demoFiles() {
    return {{"demo.phd", Format::PHD}, {"demo.tub", Format::TUB},        {"demo38.phd", Format::PHD38},
            {"demo.tr2", Format::TR2}, {"demo_tr3.tr2", Format::TR3_38}, {"demo.tr4", Format::TR4},
            {"demo.trc", Format::TRC}};
}

// One description serves all the files. The first failed write ends the run and leaves the files
// before it on disk. A directory that exists already is no error, and error may be null here.
bool writeDemo(const std::string &outDir, std::string *error) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        if (error) *error = outDir + ": " + ec.message();
        return false;
    }
    LevelDesc L = demoLevel();
    for (const auto &[name, format] : demoFiles())
        if (!writeLevelFile((std::filesystem::path(outDir) / name).string(), L, format, {}, error))
            return false;
    return true;
}

} // namespace levelgen
