// The level explorer on the large level (2000 items): the cost of one frame of the open window
// on its Items tab (the Dear ImGui frame and its drawing), and of filtering every item row for
// one keystroke of a search. Goals: 2 ms a frame, 1 ms a filter. Without a display it re-runs
// itself under xvfb-run.
#include "app/panels/explorer_rows.h"
#include "app/panels/explorer_table.h"
#include "app/panels/level_explorer.h"
#include "app/panels/panel_drawing.h"
#include "bench_support.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "level/level.h"
#include "level/load_driver.h"
#include "levelgen/levelgen.h"
#include "platform/platform.h"
#include "sim/sim_state.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
using bench::Clock;
using bench::milliseconds;
// A view of 640 x 480, the window at the size and place it first opens with.
constexpr int kWidth = 640, kHeight = 480;
constexpr int kFrames = 200, kFilters = 200, kRounds = 5;

} // namespace

int main(int, char **argv) {
    if (!bench::haveDisplay()) {
        bench::rerunUnderXvfb(argv, "bench_explorer");
        return 1;
    }
    std::string error;
    if (!platformInit(error)) {
        std::fprintf(stderr, "bench_explorer: %s\n", error.c_str());
        return 1;
    }
    PlatformWindow *window = createPlatformWindow(kWidth, kHeight, "bench_explorer");
    showPlatformWindow(window);
    auto engine = std::make_unique<Engine>();
    if (!initialiseEngine(*engine, window, kWidth, kHeight)) return 1;
    setSwapInterval(0);

    char path[] = "/tmp/vx_bench_explorer_XXXXXX.tr4";
    int fd = mkstemps(path, 4);
    if (fd < 0) return 1;
    close(fd);
    levelgen::writeLevelFile(path, levelgen::largeLevel(64, 150, 400, 2000), levelgen::Format::TR4);
    auto level = std::make_unique<Level>();
    LoadOutcome outcome = runFormatCheck(*level, ByteString(path));
    unlink(path);
    if (!outcome.loaded) {
        std::fprintf(stderr, "bench_explorer: the large level did not load\n");
        return 1;
    }

    // Dear ImGui as the panels set it up, less the SDL back end: the display size is given.
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kWidth, kHeight);
    ImGui_ImplOpenGL2_Init();
    createPanelFontTexture();
    LevelExplorer explorer;
    registerLevelExplorerSettings(explorer);
    const char settings[] = "[LevelExplorer][State]\nOpen=1\nTab=1\n\n";
    ImGui::LoadIniSettingsFromMemory(settings, sizeof settings - 1);
    SimState sim;
    sim.walkMode = 0.0f; // the free camera: the read-out shows the camera

    auto frame = [&] {
        io.DeltaTime = 1.0f / 60;
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        buildLevelExplorer(explorer, *level, sim, engine->camera);
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        drawPanelData(ImGui::GetDrawData());
        swapPlatformWindow(window); // as the viewer's frames end: the picture is made and shown
    };
    for (int i = 0; i < 10; ++i)
        frame(); // the rows are built, the fonts uploaded
    glFinish();

    // Rounds with the window open and closed take turns, so a busy moment of the machine weighs
    // on both; the best round of each is kept.
    auto timeFrames = [&] {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            frame();
        glFinish();
        return milliseconds(start, Clock::now()) / kFrames;
    };
    double open = 1e9, closed = 1e9, bestBuild = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        open = std::min(open, timeFrames());
        toggleLevelExplorer(explorer);
        frame(); // the window closes
        closed = std::min(closed, timeFrames());
        toggleLevelExplorer(explorer);
        frame();
        // The window's own part: the Dear ImGui frame without its drawing.
        const Clock::time_point buildStart = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            io.DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            buildLevelExplorer(explorer, *level, sim, engine->camera);
            ImGui::Render();
        }
        bestBuild = std::min(bestBuild, milliseconds(buildStart, Clock::now()) / kFrames);
    }
    std::printf("a %dx%d frame, cleared and shown: %.3f ms with the window open on the Items tab (%d items), "
                "%.3f ms closed\n",
                kWidth, kHeight, open, level->items.count(), closed);
    std::printf("the open window adds %.3f ms a frame (goal 2 ms); building it takes %.3f ms of that\n",
                open - closed, bestBuild);
    std::printf("rows drawn: %d vertices\n", ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0);

    // One keystroke: the whole item table filtered for the search typed so far.
    ExplorerTable items;
    buildItemRows(*level, nullptr, items);
    const char *searches[] = {"1", "12", "12 type", "wolf", "3 4"};
    for (const char *search : searches) {
        double bestFilter = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kFilters; ++i)
                filterTable(items, search);
            bestFilter = std::min(bestFilter, milliseconds(start, Clock::now()) / kFilters);
        }
        std::printf("filter %zu rows for \"%s\": %.3f ms, %zu shown (goal 1 ms)\n", items.rows.size(), search,
                    bestFilter, items.shown.size());
    }
    const Clock::time_point start = Clock::now();
    ExplorerTable rebuilt;
    buildItemRows(*level, nullptr, rebuilt);
    std::printf("build the item rows once: %.3f ms\n", milliseconds(start, Clock::now()));

    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
