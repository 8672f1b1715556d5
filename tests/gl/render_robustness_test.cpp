// The renderer on levels that name things outside their tables, on levels cut short, on mesh
// trees that push or pop without end, on a level reloaded while frames keep coming, and on the
// demo level of every generation; the panels over levels that lie.
#include <algorithm>

#include "app/panels/file_browser.h"
#include "app/panels/panels.h"
#include "level/load_job.h"
#include "render_fixture.h"

namespace {
using namespace rendertest;
using levelgen::Format;

const Format kFormats[] = {Format::PHD, Format::TUB, Format::TR2, Format::TR3_38, Format::TR4, Format::TRC};
const View kInHall{4096, -1024, 4096, -146, -12};
// Animated items and textures move a few pixels between two pictures of the same level.
constexpr int kSameLevel = kSize * kSize / 50;

int litPixels(const Frame &f) {
    int n = 0;
    for (size_t i = 0; i < f.pixels.size(); i += 4)
        n += (f.pixels[i] | f.pixels[i + 1] | f.pixels[i + 2]) > 8;
    return n;
}

int differingPixels(const Frame &a, const Frame &b) {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            n += !near(a.at(x, y), b.at(x, y));
    return n;
}

// The picture once the first frames have built the level's buffers.
Frame settledFrame(LevelPtr &level, const View &view) {
    drawFrame(level, view);
    drawFrame(level, view);
    return drawFrame(level, view);
}

Frame wholeDemoLevel(Format format) {
    LevelPtr level = loadLevel(levelgen::demoLevel(), format);
    return settledFrame(level, kInHall);
}

int32_t roomCount(const Level &level) { return level.rooms.count() + level.roomsTRC.count(); }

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

// Run under ASan (asan_gl_robustness) a read outside a table stops the test. The picture shows
// that only what names something outside its tables is left out (a face, a static mesh): most
// of the view is the intact level's.
TEST(RenderRobustness, IndicesOutsideTheirTablesAreSkippedQuietly) {
    sharedEngine();
    for (Format format : kFormats) {
        SCOPED_TRACE(levelgen::formatName(format));
        const Frame whole = wholeDemoLevel(format);
        levelgen::Breakage breakage;
        breakage.badIndices = levelgen::bad::All;
        LevelPtr level = loadLevel(levelgen::demoLevel(), format, breakage);
        EXPECT_LT(differingPixels(settledFrame(level, kInHall), whole), kSize * kSize / 3);
        GLint before = stackDepth();
        drawEverything(level, kInHall, 4);
        EXPECT_EQ(stackDepth(), before);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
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
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            // Refused, or cut before its rooms: nothing to draw, and nothing drawn.
            if (roomCount(*level) == 0 && level->items.count() == 0) {
                EXPECT_EQ(litPixels(drawFrame(level, kInHall)), 0);
            }
        }
    }
    // Cut inside the last block it reads, a level claims more than the file holds there; the
    // rooms and pages before the cut draw as the whole level's do.
    const struct {
        Format format;
        const char *block;
        size_t into;
    } cuts[] = {
        {Format::PHD, "palette", 767}, // the palette but its last byte
        {Format::TUB, "items", 30},    // the count of five items, and one item
        {Format::TR2, "items", 30},    // likewise
        {Format::TR3_38, "items", 30}, // likewise
        {Format::TR4, "sound", 4},     // the chunks whole, half of the sound sizes
        {Format::TRC, "items", 30},    // likewise
    };
    for (const auto &cut : cuts) {
        SCOPED_TRACE(levelgen::formatName(cut.format) + " cut in " + cut.block);
        const Frame whole = wholeDemoLevel(cut.format);
        levelgen::Layout layout;
        levelgen::writeLevel(levelgen::demoLevel(), cut.format, {}, &layout);
        levelgen::Breakage breakage;
        breakage.truncateAt = layout.at(cut.block) + cut.into;
        LevelPtr level = loadLevel(levelgen::demoLevel(), cut.format, breakage);
        EXPECT_EQ(roomCount(*level), (int32_t)levelgen::demoLevel().rooms.size());
        EXPECT_LT(differingPixels(settledFrame(level, kInHall), whole), kSameLevel);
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

// The panels over levels that lie: every tab of the explorer, the inspector and the file browser
// are built and drawn over each (run under UBSan, an overflow in their figures fails here).
TEST(RenderRobustness, PanelsOverLevelsThatLie) {
    setenv("XDG_CONFIG_HOME", tempPath("config").c_str(), 1);
    Panels panels;
    ASSERT_TRUE(initPanels(panels, sharedEngine().window));
    panels.explorer.open = true;
    panels.keys.open = true;
    panels.textures.open = true;
    openFileBrowser();
    for (Format format : kFormats) {
        for (bool hugeGrid : {false, true}) {
            SCOPED_TRACE(levelgen::formatName(format) +
                         (hugeGrid ? ": 65535 x 65535 sectors" : ": bad indices"));
            levelgen::Breakage breakage;
            if (hugeGrid)
                breakage.hugeCount = "sectors";
            else
                breakage.badIndices = levelgen::bad::All;
            LevelPtr level = loadLevel(levelgen::demoLevel(), format, breakage);
            panels.inspector.visible = false;
            toggleInspectorPanel(panels.inspector, *level);
            // The camera inside the first room's far corner, where the sector under it is looked up.
            Camera &camera = sharedEngine().camera;
            camera.position = make(65534.5f * 1024, -512, 65534.5f * 1024);
            for (int tab = 0; tab < kExplorerTabCount; ++tab) {
                panels.explorer.restoreTab = tab;
                for (int frame = 0; frame < 2; ++frame) {
                    buildPanels(panels, *level, fixtureSim(), camera, false);
                    drawPanels(panels, true);
                }
            }
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
    closeFileBrowser();
    shutDownPanels(panels);
    unsetenv("XDG_CONFIG_HOME");
}

// The loader empties the tables on its worker while frames keep coming; run under ASan this
// finds a renderer that walks tables being freed. Each of those frames shows nothing, the level
// whole or, once per load, the level as the first frame after a load shows it (the rooms' opaque
// faces are built in that frame and drawn from the next), never another part of it.
TEST(RenderRobustness, FramesDuringLoadsNeverWalkTablesBeingFreed) {
    std::string path = tempPath("reload.tr4");
    levelgen::writeLevelFile(path, levelgen::demoLevel(), Format::TR4);
    LevelPtr level = loadLevel(levelgen::demoLevel(), Format::TR4);
    const Frame firstAfterLoad = drawFrame(level, kInHall);
    const Frame shown = settledFrame(level, kInHall);
    ASSERT_GT(differingPixels(firstAfterLoad, shown), kSameLevel);
    LoadJob job;
    int framesDuringLoads = 0, others = 0, mostFirstFrames = 0;
    std::string firstOther;
    for (int load = 0; load < 12; ++load) {
        ASSERT_TRUE(startLoadJob(job, *level, path.c_str()));
        int firstFrames = 0;
        while (job.busy.load()) {
            Frame f = drawFrame(level, kInHall);
            ++framesDuringLoads;
            const int lit = litPixels(f), differing = differingPixels(f, shown);
            if (lit == 0 || differing < kSameLevel) continue;
            if (differingPixels(f, firstAfterLoad) < kSameLevel) {
                ++firstFrames;
                continue;
            }
            if (others++ == 0)
                firstOther = "frame " + std::to_string(framesDuringLoads) + ": " + std::to_string(lit) +
                             " pixels lit, " + std::to_string(differing) + " unlike the level";
        }
        mostFirstFrames = std::max(mostFirstFrames, firstFrames);
        uploadAll(level);
        drawFrame(level, kInHall);
        EXPECT_EQ(level->levelReady.load(), 1);
    }
    if (job.worker.joinable()) job.worker.join();
    EXPECT_GT(framesDuringLoads, 0);
    EXPECT_EQ(others, 0) << firstOther;
    EXPECT_LE(mostFirstFrames, 1);
    EXPECT_LT(differingPixels(settledFrame(level, kInHall), shown), kSameLevel) << "after the last load";
}

} // namespace
