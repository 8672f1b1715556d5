// Item meshes drawn as one stream give the picture their separate draws give. The stream moves
// vertices by the modelview on the CPU, while a separate draw goes through the combined matrix
// in the pipeline, so an edge or a depth tie may round the other way at a few pixels; what the
// stream must keep is the order of the draws and the light each item was drawn with.
#include "levelgen/builder.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {
int differingPixels(const Frame &a, const Frame &b) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            n += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
        }
    return n;
}

// A box with a smaller one inside it: looks like the box, but has too many corners to be moved
// on the CPU, so it is drawn on its own among the streamed meshes.
levelgen::Mesh boxInBox(int half, uint16_t texture) {
    levelgen::Mesh outer = levelgen::boxMesh({-half, -half, -half}, {half, half, half}, texture);
    const levelgen::Mesh inner =
        levelgen::boxMesh({-half / 2, -half / 2, -half / 2}, {half / 2, half / 2, half / 2}, texture);
    const uint16_t base = uint16_t(outer.vertices.size());
    outer.vertices.insert(outer.vertices.end(), inner.vertices.begin(), inner.vertices.end());
    outer.lights.insert(outer.lights.end(), inner.lights.begin(), inner.lights.end());
    for (levelgen::Face f : inner.texturedRects) {
        for (uint16_t &v : f.v)
            v = uint16_t(v + base);
        outer.texturedRects.push_back(f);
    }
    return outer;
}

struct Pair {
    Frame separate, streamed;
};

Pair drawBothWays(LevelPtr &level, const View &v) {
    Pair p;
    {
        ScopedSwitch<bool> separate(level.renderer().meshBatch.enabled, false);
        p.separate = drawFrame(level, v);
    }
    p.streamed = drawFrame(level, v);
    return p;
}
} // namespace

TEST(MeshBatch, ALargeLevelLooksTheSame) {
    levelgen::LevelDesc desc = levelgen::largeLevel(8, 36, 60, 300);
    for (auto &animation : desc.animations)
        animation.keyframes.resize(1);
    // Every third texture additive, and the items' light in four steps.
    for (size_t t = 0; t < desc.textureRects.size(); t += 3)
        desc.textureRects[t].attribute = 2;
    for (size_t i = 1; i < desc.items.size(); ++i)
        desc.items[i].intensity1 = int16_t(i % 4 * 2000);
    LevelPtr level = loadLevel(desc, levelgen::Format::TR4);
    const View views[] = {
        {3 * 1024, -1024, 3 * 1024, 225, -10},  // from the first room into the level
        {13 * 1024, -1024, 13 * 1024, 0, -5},   // in the middle
        {13 * 1024, -1024, 13 * 1024, 90, -60}, // looking down on the items
        {-12000, -6000, -12000, 225, -15},      // outside, looking at the level
    };
    ScopedSwitch<bool> culling(level.renderer().viewCulling.enabled, true);
    drawFrame(level, views[0]); // the first frame after a load builds every batch
    for (const View &v : views) {
        const Pair p = drawBothWays(level, v);
        // Far views show hundreds of small items, each with edges and ties that may round
        // either way; a wrong light or order changes whole faces.
        EXPECT_LE(differingPixels(p.separate, p.streamed), kSize * kSize / 100)
            << "view at " << v.x << " " << v.y << " " << v.z << " yaw " << v.yaw << " pitch " << v.pitch;
    }
}

TEST(MeshBatch, KeepsTheOrderAndTheLightOfEachItem) {
    // Ahead of the camera, in the order they are drawn: a small red cube off to the left, lit
    // dimly; a red cube too big for the stream off to the right, lit fully and drawn on its own;
    // a far red cube and a nearer glowing green one half over it on the screen, both lit fully.
    // The green adds to the red only if the far red is drawn before it, and the small cube is
    // dim only in its own light.
    levelgen::LevelDesc d;
    d.pages = {flatPage(255, 0, 0), flatPage(0, 255, 0)};
    d.textureRects = {inner(0), inner(1, 2)};
    d.rooms.resize(1);
    d.meshes = {levelgen::boxMesh({-800, -800, -800}, {800, 800, 800}, 0),
                levelgen::boxMesh({-300, -300, -300}, {300, 300, 300}, 1),
                levelgen::boxMesh({-400, -400, -400}, {400, 400, 400}, 0), boxInBox(400, 0)};
    levelgen::Movable character;
    d.movables = {character};
    for (uint16_t m = 0; m < 4; ++m) {
        levelgen::Movable cube;
        cube.objectId = 100u + m;
        cube.meshCount = 1;
        cube.startingMesh = m;
        cube.pose.rotations = {{0, 0, 0}};
        d.movables.push_back(cube);
    }
    levelgen::Item standIn; // item 0 would otherwise be drawn as the character, always
    standIn.z = 4000;       // behind the camera
    levelgen::Item dim, big, far, near;
    dim.typeId = 102, dim.x = 1800, dim.z = -4000, dim.intensity1 = 6000;
    big.typeId = 103, big.x = -2000, big.z = -4000, big.intensity1 = 0;
    far.typeId = 100, far.x = 300, far.z = -4000, far.intensity1 = 0;
    near.typeId = 101, near.x = -300, near.z = -2500, near.intensity1 = 0;
    d.items = {standIn, dim, big, far, near};
    LevelPtr level = loadLevel(d, levelgen::Format::TR4);
    const View ahead{0, 0, 0, 0, 0};
    drawFrame(level, ahead); // builds
    const Pair p = drawBothWays(level, ahead);
    // All are there, and where they overlap the green has been added to the red.
    int dimRed = 0, red = 0, bigRed = 0, green = 0, both = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb c = p.separate.at(x, y);
            dimRed += c.r > 20 && c.r < 100 && c.g < 20 ? 1 : 0;
            red += c.r >= 100 && c.g < 20 && x < 80 ? 1 : 0;
            bigRed += c.r >= 100 && c.g < 20 && x >= 80 ? 1 : 0;
            green += c.g > 20 && c.r < 20 ? 1 : 0;
            both += c.r > 20 && c.g > 20 ? 1 : 0;
        }
    EXPECT_GT(dimRed, 50);
    EXPECT_GT(red, 100);
    EXPECT_GT(bigRed, 50);
    EXPECT_GT(green, 50);
    EXPECT_GT(both, 50);
    EXPECT_LE(differingPixels(p.separate, p.streamed), 16); // an edge pixel or two at most
}
