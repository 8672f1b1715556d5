// The renderer on levels that name things outside their tables, on mesh trees that push or pop
// without end, and on the demo level of every generation.
#include "level/load_job.h"
#include "render_fixture.h"

namespace {
using namespace rendertest;
using levelgen::Format;

const Format kFormats[] = {Format::PHD, Format::TUB, Format::TR2, Format::TR3_38, Format::TR4, Format::TRC};
const View kInHall{4096, -1024, 4096, -146, -12};

int litPixels(const Frame &f) {
    int n = 0;
    for (size_t i = 0; i < f.pixels.size(); i += 4)
        n += (f.pixels[i] | f.pixels[i + 1] | f.pixels[i + 2]) > 8;
    return n;
}

// Every pass and every switch, including the room boxes and the edit-mode drawing.
void drawEverything(LevelPtr &level, const View &view, int frames) {
    fixtureView().showRoomBoxes = 1;
    for (int i = 0; i < frames; ++i) {
        fixtureSim().walkBlend = i % 2 ? 0.5f : 1.0f;
        drawFrame(level, view);
    }
}

GLint stackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

TEST(RenderRobustness, DemoLevelOfEveryGenerationFillsTheView) {
    for (Format format : kFormats) {
        SCOPED_TRACE(levelgen::formatName(format));
        LevelPtr level = loadLevel(levelgen::demoLevel(), format);
        drawFrame(level, kInHall);
        drawFrame(level, kInHall);
        Frame f = drawFrame(level, kInHall);
        EXPECT_GT(litPixels(f), kSize * kSize / 2);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(RenderRobustness, IndicesOutsideTheirTablesAreSkippedQuietly) {
    sharedEngine();
    for (Format format : kFormats) {
        SCOPED_TRACE(levelgen::formatName(format));
        levelgen::Breakage breakage;
        breakage.badIndices = levelgen::bad::All;
        auto level = std::make_unique<Level>();
        LevelPtr loaded(level.release());
        std::string path = tempPath("bad" + levelgen::extensionFor(format));
        levelgen::writeLevelFile(path, levelgen::demoLevel(), format, breakage);
        runFormatCheck(*loaded, ByteString(path.c_str()));
        uploadAll(loaded);
        GLint before = stackDepth();
        drawEverything(loaded, kInHall, 4);
        EXPECT_EQ(stackDepth(), before);
    }
}

TEST(RenderRobustness, TruncatedLevelsDrawWhatTheyHold) {
    sharedEngine(); // the GL context comes first: the atlas is made before the first frame
    for (Format format : kFormats) {
        size_t size = levelgen::writeLevel(levelgen::demoLevel(), format).size();
        for (int part = 1; part < 8; ++part) {
            SCOPED_TRACE(levelgen::formatName(format) + " cut at " + std::to_string(part) + "/8");
            levelgen::Breakage breakage;
            breakage.truncateAt = size * part / 8;
            LevelPtr level(new Level);
            std::string path = tempPath("cut" + levelgen::extensionFor(format));
            levelgen::writeLevelFile(path, levelgen::demoLevel(), format, breakage);
            runFormatCheck(*level, ByteString(path.c_str()));
            uploadAll(level);
            GLint before = stackDepth();
            drawEverything(level, kInHall, 2);
            EXPECT_EQ(stackDepth(), before);
        }
    }
}

TEST(RenderRobustness, MeshTreeThatOnlyPushesOrOnlyPopsLeavesTheStackAsItWas) {
    for (int32_t flags : {1, 2, 3}) {
        SCOPED_TRACE(flags);
        levelgen::LevelDesc d;
        d.pages = {flatPage(255, 0, 0)};
        d.textureRects = {inner(0)};
        d.rooms.resize(1);
        const int meshes = 80; // more than the matrix stack holds
        levelgen::Mesh cube;
        cube.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        levelgen::Face face;
        face.v[0] = 0, face.v[1] = 1, face.v[2] = 2, face.v[3] = 3;
        cube.texturedRects = {face};
        d.meshes.assign(meshes, cube);
        for (int i = 0; i < meshes; ++i)
            d.meshTrees.insert(d.meshTrees.end(), {flags, 10, 0, 0});
        levelgen::Movable m;
        m.objectId = 100;
        m.meshCount = meshes;
        m.pose.rotations.resize(meshes);
        levelgen::Movable character;
        d.movables = {character, m};
        levelgen::Item item;
        item.typeId = 100;
        item.z = -2000;
        d.items = {item};
        LevelPtr level = loadLevel(d, Format::TR4);
        GLint before = stackDepth();
        drawEverything(level, View{}, 3);
        EXPECT_EQ(stackDepth(), before);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The loader empties the tables on its worker while frames keep coming; run under ASan this
// finds a renderer that walks tables being freed.
TEST(RenderRobustness, FramesDuringLoadsNeverWalkTablesBeingFreed) {
    std::string path = tempPath("reload.tr4");
    levelgen::writeLevelFile(path, levelgen::demoLevel(), Format::TR4);
    LevelPtr level = loadLevel(levelgen::demoLevel(), Format::TR4);
    LoadJob job;
    int framesDuringLoads = 0;
    for (int load = 0; load < 12; ++load) {
        ASSERT_TRUE(startLoadJob(job, *level, path.c_str()));
        while (job.busy.load()) {
            drawFrame(level, kInHall);
            ++framesDuringLoads;
        }
        uploadAll(level);
        drawFrame(level, kInHall);
        EXPECT_EQ(level->levelReady.load(), 1);
    }
    if (job.worker.joinable()) job.worker.join();
    EXPECT_GT(framesDuringLoads, 0);
}

} // namespace
