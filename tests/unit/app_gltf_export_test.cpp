// The glTF export's own rules on Levels filled by hand: the axes and units, meshes shared by
// their instances, and an animation's sampler times and rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <tiny_gltf.h>

#include "app/gltf_export.h"
#include "level/level.h"
#include "load_fixtures.h"
#include "render/view_state.h"

namespace {

std::vector<float> floatsOf(const tinygltf::Model &model, int accessorIndex) {
    const tinygltf::Accessor &a = model.accessors[accessorIndex];
    const tinygltf::BufferView &v = model.bufferViews[a.bufferView];
    const int components = tinygltf::GetNumComponentsInType(a.type);
    std::vector<float> out(a.count * components);
    std::memcpy(out.data(), model.buffers[v.buffer].data.data() + v.byteOffset + a.byteOffset,
                out.size() * sizeof(float));
    return out;
}

// A one-quad mesh on texture 0, and texture 0 itself.
void addQuadMesh(Level &level) {
    Mesh &mesh = level.meshes.append(Mesh{});
    for (int16_t x : {0, 256})
        for (int16_t z : {0, 256})
            mesh.vertices.append(MeshVertex{x, 0, z});
    Face face;
    face.vertexCount = 4;
    face.vertices[0] = 0, face.vertices[1] = 1, face.vertices[2] = 3, face.vertices[3] = 2;
    mesh.texturedFaces.append(face);
    level.textureRects.append(TextureRect{});
}

RoomStatic staticAt(int32_t x, Vec4 colour) {
    RoomStatic s;
    s.x = x, s.meshIndex = 0, s.colour = colour;
    return s;
}

TEST(GltfExport, LevelAxesBecomeYUpMetresByAHalfTurn) {
    struct Case {
        double in[3], out[3];
    };
    // y points down in the level; z turns toward the viewer with it, so handedness is kept.
    const Case cases[] = {
        {{1024, 0, 0}, {2, 0, 0}},
        {{0, -512, 0}, {0, 1, 0}},
        {{0, 0, 2048}, {0, 0, -4}},
        {{512, 256, -1024}, {1, -0.5, 2}},
    };
    for (const Case &c : cases) {
        double out[3];
        gltfPosition(c.in[0], c.in[1], c.in[2], out);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.out[i]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
    // A quarter turn about the level's y (down) is a quarter turn the other way about glTF's y.
    const double half = std::sqrt(0.5);
    const double quarterY[4] = {half, 0, half, 0}, quarterX[4] = {half, half, 0, 0};
    double out[4];
    gltfRotation(quarterY, out);
    EXPECT_NEAR(out[1], -half, 1e-12);
    EXPECT_NEAR(out[3], half, 1e-12);
    gltfRotation(quarterX, out);
    EXPECT_NEAR(out[0], half, 1e-12);
    EXPECT_NEAR(out[3], half, 1e-12);
}

TEST(GltfExport, StaticsOfOneMeshAndLightShareOneGltfMesh) {
    auto level = std::make_unique<Level>();
    level->generation = 2;
    addQuadMesh(*level);
    Room &room = level->rooms.append(Room{});
    room.x = 1024;
    const Vec4 grey = make(0.5f, 0.5f, 0.5f, 1), red = make(1, 0, 0, 1);
    for (Vec4 colour : {grey, grey, red})
        room.statics.append(staticAt(2048, colour));

    tinygltf::Model model;
    GltfExportStats stats;
    buildLevelModel(*level, ViewState{}, model, stats);
    std::vector<int> staticMeshes;
    for (const tinygltf::Node &node : model.nodes)
        if (node.name.rfind("static ", 0) == 0) staticMeshes.push_back(node.mesh);
    ASSERT_EQ(staticMeshes.size(), 3u);
    EXPECT_GE(staticMeshes[0], 0);
    EXPECT_EQ(staticMeshes[0], staticMeshes[1]); // same mesh, same light
    EXPECT_NE(staticMeshes[0], staticMeshes[2]); // lit otherwise
    EXPECT_EQ(model.meshes.size(), 2u);          // the empty room has no mesh of its own
    EXPECT_EQ(stats.skipped, 0);

    // Placed in its room: 2048 - 1024 units along x is 2 m.
    const tinygltf::Node *first = nullptr;
    for (const tinygltf::Node &node : model.nodes)
        if (node.name == "static 0") first = &node;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->translation.size(), 3u);
    EXPECT_DOUBLE_EQ(first->translation[0], 2.0);

    // Hidden statics are not exported.
    ViewState hidden;
    hidden.drawStatics = 0;
    buildLevelModel(*level, hidden, model, stats);
    for (const tinygltf::Node &node : model.nodes)
        EXPECT_NE(node.name.rfind("static ", 0), 0u) << node.name;
}

// A room of three quads on textures 0 (opaque), 1 (translucent, animated) and 2 (additive).
std::unique_ptr<Level> roomOfThreeBlends() {
    auto level = std::make_unique<Level>();
    level->generation = 2;
    Room &room = level->rooms.append(Room{});
    for (int16_t x : {0, 1024, 2048, 3072})
        for (int16_t z : {0, 1024})
            room.geometry.vertices.append(RoomVertex{x, 0, z});
    for (uint16_t t = 0; t < 3; ++t) {
        Face face;
        face.vertexCount = 4, face.texture = t;
        const uint16_t v = static_cast<uint16_t>(2 * t);
        face.vertices[0] = v, face.vertices[1] = v + 2, face.vertices[2] = v + 3, face.vertices[3] = v + 1;
        room.geometry.faces.append(face);
        TextureRect &rect = level->textureRects.append(TextureRect{});
        rect.attribute = t == 2 ? 2 : 1;
        rect.animated = t == 1;
    }
    return level;
}

TEST(GltfExport, TranslucentAndAdditiveFacesAreTheirOwnPrimitives) {
    auto level = roomOfThreeBlends();
    tinygltf::Model model;
    GltfExportStats stats;
    buildLevelModel(*level, ViewState{}, model, stats);
    ASSERT_EQ(model.meshes.size(), 1u);
    std::vector<std::string> modes;
    for (const tinygltf::Primitive &p : model.meshes[0].primitives) {
        const tinygltf::Material &m = model.materials[p.material];
        modes.push_back(m.alphaMode +
                        (m.extras.Has("blend") ? " " + m.extras.Get("blend").Get<std::string>() : ""));
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"MASK", "BLEND", "BLEND additive"}));

    ViewState hidden; // key 5: the translucent faces off
    hidden.showAlphaFaces = 0;
    buildLevelModel(*level, hidden, model, stats);
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0].primitives.size(), 1u);
}

TEST(GltfExport, TheFlipMapChoiceDecidesWhichRoomsGo) {
    // Room 0 with room 1 as its alternate, each with a quad and a static.
    auto level = roomOfThreeBlends();
    addQuadMesh(*level);
    level->rooms.append(Room{});
    level->rooms[1].geometry.vertices.assign(level->rooms[0].geometry.vertices);
    level->rooms[1].geometry.faces.append(level->rooms[0].geometry.faces[0]);
    level->rooms[0].alternateRoom = 1;
    level->rooms[1].isAlternate = 1;
    for (Room &room : level->rooms)
        room.statics.append(staticAt(0, make(1, 1, 1, 1)));
    struct Case {
        uint8_t showFlipped;
        std::vector<std::string> roomsWithMeshes, roomsWithStatics;
    };
    // Unflipped, an alternate room's statics show without its faces, as in the view.
    const Case cases[] = {{0, {"room 0"}, {"room 0", "room 1"}}, {1, {"room 1"}, {"room 1"}}};
    for (const Case &c : cases) {
        level->showFlipped = c.showFlipped;
        tinygltf::Model model;
        GltfExportStats stats;
        buildLevelModel(*level, ViewState{}, model, stats);
        std::vector<std::string> withMeshes, withStatics;
        for (const tinygltf::Node &node : model.nodes) {
            if (node.name.rfind("room ", 0) != 0) continue;
            if (node.mesh >= 0) withMeshes.push_back(node.name);
            if (!node.children.empty()) withStatics.push_back(node.name);
        }
        EXPECT_EQ(withMeshes, c.roomsWithMeshes) << int(c.showFlipped);
        EXPECT_EQ(withStatics, c.roomsWithStatics) << int(c.showFlipped);
    }
}

TEST(GltfExport, BrokenReferencesAreSkippedAndCounted) {
    auto level = std::make_unique<Level>();
    level->generation = 2;
    addQuadMesh(*level);
    level->meshes[0].texturedFaces[0].vertices[3] = 9; // past the vertices
    Room &room = level->rooms.append(Room{});
    RoomStatic bad = staticAt(0, make(1, 1, 1, 1));
    bad.meshIndex = 7; // past the meshes
    room.statics.append(bad);
    room.statics.append(staticAt(0, make(1, 1, 1, 1)));

    tinygltf::Model model;
    GltfExportStats stats;
    buildLevelModel(*level, ViewState{}, model, stats);
    EXPECT_EQ(stats.skipped, 2); // the face and the static's mesh
    EXPECT_TRUE(model.meshes.empty());
}

// A one-mesh movable of the fourth generation with one animation of three keyframes, each
// turning the mesh a further quarter turn about y, played at frame rate 1.
std::unique_ptr<Level> turningMovable() {
    auto level = std::make_unique<Level>();
    level->generation = 4;
    addQuadMesh(*level);
    Movable &m = level->movables.append(Movable{});
    m.meshCount = 1;
    m.animation = 0;
    m.animationCount = 1;
    Animation &a = level->animations.append(Animation{});
    a.frameRate = 1;
    a.frameSize = 10; // 9 header words and one rotation word
    a.frameStart = 5, a.frameEnd = 8;
    for (int k = 0; k < 3; ++k) {
        for (int w = 0; w < 6; ++w)
            level->frames.append(0);
        for (int16_t offset : {int16_t(0), int16_t(-512 * k), int16_t(0)})
            level->frames.append(offset);
        level->frames.append(static_cast<int16_t>(0x8000 | 1024 * k)); // y only, 1024/4096 a turn
    }
    return level;
}

TEST(GltfExport, AnimationSamplesEveryKeyframeAtItsTick) {
    auto level = turningMovable();
    tinygltf::Model model;
    GltfExportStats stats;
    ASSERT_TRUE(buildObjectModel(*level, 0, model, stats));
    ASSERT_EQ(model.animations.size(), 1u);
    const tinygltf::Animation &animation = model.animations[0];
    EXPECT_EQ(animation.name.rfind("animation 0", 0), 0u);
    ASSERT_EQ(animation.channels.size(), 2u); // the root's translation and its rotation

    const tinygltf::AnimationChannel *rotation = nullptr, *translation = nullptr;
    for (const tinygltf::AnimationChannel &c : animation.channels)
        (c.target_path == "rotation" ? rotation : translation) = &c;
    ASSERT_TRUE(rotation && translation);
    const tinygltf::AnimationSampler &sampler = animation.samplers[rotation->sampler];
    EXPECT_EQ(sampler.interpolation, "LINEAR");
    // Each keyframe shows for frame rate + 1 ticks of 1/30 s.
    const std::vector<float> times = floatsOf(model, sampler.input);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[1], 2 / 30.0f);
    EXPECT_FLOAT_EQ(times[2], 4 / 30.0f);

    // Keyframe 1: a quarter turn about the level's y, the other way about glTF's.
    const std::vector<float> q = floatsOf(model, sampler.output);
    ASSERT_EQ(q.size(), 12u);
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(q[4 + 0], 0, 1e-6);
    EXPECT_NEAR(q[4 + 1], -half, 1e-6);
    EXPECT_NEAR(q[4 + 2], 0, 1e-6);
    EXPECT_NEAR(q[4 + 3], half, 1e-6);
    // Keyframe 2: half a turn.
    EXPECT_NEAR(std::fabs(q[8 + 1]), 1, 1e-6);

    // Keyframe 2 lifts the root 1024 units: 2 m up.
    const std::vector<float> t = floatsOf(model, animation.samplers[translation->sampler].output);
    ASSERT_EQ(t.size(), 9u);
    EXPECT_NEAR(t[6 + 1], 2, 1e-6);
    EXPECT_EQ(stats.skipped, 0);
}

TEST(GltfExport, KeyframesPastTheFramesEndTheAnimation) {
    auto level = turningMovable();
    level->frames.setCount(level->frames.count() - 10); // the last keyframe is gone
    tinygltf::Model model;
    GltfExportStats stats;
    ASSERT_TRUE(buildObjectModel(*level, 0, model, stats));
    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_EQ(floatsOf(model, model.animations[0].samplers[0].input).size(), 2u);
    EXPECT_EQ(stats.skipped, 1);

    level->animations[0].frameOffset = 1u << 30; // nowhere in the frames
    ASSERT_TRUE(buildObjectModel(*level, 0, model, stats));
    EXPECT_TRUE(model.animations.empty());
    EXPECT_FALSE(buildObjectModel(*level, 3, model, stats)); // no such movable
}

// Zero-size keyframes all lie inside the frames: a few animations of 65535 of them must not
// keep the export going (or growing) for ever.
TEST(GltfExport, EndlessKeyframesAreCutOff) {
    auto level = turningMovable();
    level->movables[0].animationCount = 200;
    for (int32_t i = 0; i < 200; ++i) {
        Animation &a = i == 0 ? level->animations[0] : level->animations.append(Animation{});
        a.frameSize = 0, a.frameStart = 0, a.frameEnd = 0xFFFF;
    }
    tinygltf::Model model;
    GltfExportStats stats;
    ASSERT_TRUE(buildObjectModel(*level, 0, model, stats));
    size_t keyframes = 0;
    for (const tinygltf::Animation &animation : model.animations)
        keyframes += model.accessors[animation.samplers[0].input].count;
    EXPECT_GT(keyframes, 0xFFFFu);
    EXPECT_LE(keyframes, size_t{1} << 21);
    EXPECT_GT(stats.skipped, 100);
}

// Levels that lie, from every layout: indices past their tables, and eight prefixes of the
// file. Whatever loads exports without reading outside a table (the sanitizer build watches):
// the level, and the first movable with animations with all of them.
TEST(GltfExport, LevelsThatLieExportWhatIsValid) {
    using levelgen::Format;
    for (Format format : {Format::PHD, Format::TUB, Format::TR2, Format::TR3_34, Format::TR4, Format::TRC}) {
        SCOPED_TRACE(levelgen::formatName(format));
        const std::vector<uint8_t> whole = levelgen::writeLevel(levelgen::demoLevel(), format);
        std::vector<levelgen::Breakage> breakages(1);
        breakages[0].badIndices = levelgen::bad::All;
        for (size_t cut = 64; cut < whole.size(); cut += whole.size() / 8 + 1) {
            breakages.emplace_back();
            breakages.back().truncateAt = cut;
        }
        int exported = 0;
        for (const levelgen::Breakage &breakage : breakages) {
            auto level = loadtest::newLevel();
            if (!loadtest::loadFormat(*level, levelgen::demoLevel(), format, breakage).loaded) continue;
            tinygltf::Model model;
            GltfExportStats stats;
            buildLevelModel(*level, ViewState{}, model, stats);
            // The first movable with animations: the character, whose skin they move from the
            // third generation on.
            for (int32_t m = 0; m < level->movables.count(); ++m) {
                if (level->movables[m].animationCount == 0) continue;
                EXPECT_TRUE(buildObjectModel(*level, m, model, stats));
                break;
            }
            ++exported;
        }
        EXPECT_GT(exported, 0);
    }
}

} // namespace
