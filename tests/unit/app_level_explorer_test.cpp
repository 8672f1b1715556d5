// The level explorer window without a display: a go-to leaves the walk and selects what the row
// names, and a pick in the view (a new edit selection) brings its tab forward.
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>

#include "app/panels/level_explorer.h"
#include "app/shell_settings.h"
#include "base/camera.h"
#include "level/level.h"
#include "sim/sim_state.h"

namespace {

// Both tests rely on these indices: the items are 0 and 1, at x 1024 and 2048, and the only static
// is number 0 of room 0.
std::unique_ptr<Level> levelWithTwoItemsAndAStatic() {
    auto level = std::make_unique<Level>();
    level->generation = 4;
    Room &room = level->rooms.append(Room{});
    room.numX = room.numZ = 4;
    RoomStatic s;
    s.x = 1000, s.y = -200, s.z = 3000;
    room.statics.append(s);
    for (int i = 0; i < 2; ++i) {
        Item item;
        item.typeId = static_cast<int16_t>(10 + i);
        item.position = make(1024.0f * (i + 1), 0, 2048);
        level->items.append(item);
    }
    level->levelReady = 1;
    return level;
}

// The two jumps run on the same state, so the second also shows that choosing a static drops the
// item selected before it.
TEST(LevelExplorer, GoToLeavesTheWalkAndSelectsTheItemOrStatic) {
    auto level = levelWithTwoItemsAndAStatic();
    Camera camera;
    camera.targetYaw = 30;
    ExplorerTable items, statics;
    buildItemRows(*level, nullptr, items);
    buildStaticRows(*level, statics);

    LevelExplorer explorer;
    SimState sim;
    // Walking with the letterbox target at 1 is the state a jump has to leave, so both changes can
    // be seen below.
    sim.walkMode = 1.0f;
    shell.letterboxTarget.store(1.0f);
    goToRow(explorer, *level, sim, camera, items.rows[1]);
    EXPECT_EQ(sim.walkMode, 0.0f);
    EXPECT_EQ(shell.letterboxTarget.load(), 0.8f); // the cinema bars of the free camera
    EXPECT_EQ(sim.edit.selectedItem, 1);
    EXPECT_EQ(sim.edit.selectedStatic, -1);
    // The yaw is given as the literal 30 because the jump has already overwritten the camera's own
    // target yaw.
    const CameraGoal goal = itemGoal(level->items[1], 30);
    EXPECT_FLOAT_EQ(camera.targetPosition.x, goal.position.x);
    EXPECT_FLOAT_EQ(camera.targetPosition.y, goal.position.y);
    EXPECT_FLOAT_EQ(camera.targetYaw, goal.yaw);
    EXPECT_FLOAT_EQ(camera.targetPitch, goal.pitch);

    goToRow(explorer, *level, sim, camera, statics.rows[0]);
    EXPECT_EQ(sim.edit.selectedItem, -1);
    EXPECT_EQ(sim.edit.selectedStatic, 0);
    EXPECT_EQ(sim.edit.selectedStaticRoom, 0);
    // Heights grow downwards, so a y below the static's -200 is a place above it.
    EXPECT_LT(camera.targetPosition.y, -200.0f); // above the mesh, looking down
    // The shell settings are global and outlive this test, so the target is put back to 1 for the
    // tests that follow.
    shell.letterboxTarget.store(1.0f);
}

TEST(LevelExplorer, APickInTheViewBringsItsRowsTabForward) {
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    // Without a file name ImGui neither reads nor writes its settings file, so the test depends
    // only on the text loaded below.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    unsigned char *pixels;
    int width, height;
    // With no renderer backend, asking for the pixels is what builds the font atlas, and it has to
    // exist before the first NewFrame.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    LevelExplorer explorer;
    // The handler must be registered before the text is loaded, since ImGui skips sections that no
    // handler claims.
    registerLevelExplorerSettings(explorer);
    const char settings[] = "[LevelExplorer][State]\nOpen=1\nTab=0\n\n";
    // The length leaves out the terminating zero of the array.
    ImGui::LoadIniSettingsFromMemory(settings, sizeof settings - 1);
    ASSERT_TRUE(explorer.open);

    auto level = levelWithTwoItemsAndAStatic();
    SimState sim;
    Camera camera;
    auto frame = [&] {
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        buildLevelExplorer(explorer, *level, sim, camera);
        ImGui::Render();
    };
    // The first frame runs with nothing selected and must keep the tab from the settings; it is
    // the baseline for the later selection changes.
    frame();
    EXPECT_EQ(explorer.tab, 0);
    sim.edit.selectedItem = 1; // what a pick does
    // Two frames are run because ImGui may show a tab asked for in one frame as the current one
    // only in the next.
    frame(), frame();
    EXPECT_EQ(explorer.tab, 1);
    sim.edit.selectedItem = -1, sim.edit.selectedStatic = 0, sim.edit.selectedStaticRoom = 0;
    frame(), frame();
    EXPECT_EQ(explorer.tab, 2);
    toggleLevelExplorer(explorer);
    EXPECT_FALSE(explorer.open);
    ImGui::DestroyContext();
}

} // namespace
