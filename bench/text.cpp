// Cost of the text a frame draws: the debug view's two-line statistics text (twice, shadow and
// face) and the profiler overlay with 20 sections, on a 1280 x 720 window under llvmpipe.
// Each iteration ends with glFinish, so the figures include the rasterising, not only the calls.
#include "app/profiler_overlay.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/profiler.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The first call builds the window and engine inside the static's initialiser, and later calls
// return the same object, so both drawing benchmarks share one GL context. The engine is never
// freed. A failed set-up ends the process with status 1.
Engine &engine() {
    static Engine *e = [] {
        std::string error;
        if (!platformInit(error)) {
            std::fprintf(stderr, "no display: %s\n", error.c_str());
            std::exit(1);
        }
        PlatformWindow *window = createPlatformWindow(1280, 720, "text bench");
        showPlatformWindow(window);
        auto *made = new Engine;
        if (!initialiseEngine(*made, window, 1280, 720)) {
            std::fprintf(stderr, "GL entry points missing\n");
            std::exit(1);
        }
        std::fprintf(stderr, "font face: %s\n", made->fonts[0].face.c_str());
        return made;
    }();
    return *e;
}

void StatisticsText(benchmark::State &state) {
    // Fetched before the timed loop, so creating the window is not measured.
    Engine &e = engine();
    char text[256];
    // Formatted once with fixed figures, so the loop times drawing alone.
    std::snprintf(
        text, sizeof text,
        "Sectors %d Items %d Meshes %d Texture Rects %d Texture Pages %d \nMovables %d Animations %d "
        "Sprites %d MeshLinks %d Particles %d:%d",
        212, 340, 1187, 2403, 17, 96, 2870, 41, 1409, 12, 244);
    for (auto _ : state) {
        glColor4f(0, 0, 0, 1);
        // The black copy goes first, 0.002 further along both axes, so the grey face lands on top
        // of it.
        drawText(e, e.defaultFont, text, 0.012f, 0.922f, 65);
        glColor4f(0.5f, 0.5f, 0.5f, 1);
        benchmark::DoNotOptimize(drawText(e, e.defaultFont, text, 0.01f, 0.92f, 65));
        glFinish();
    }
}
BENCHMARK(StatisticsText)->Unit(benchmark::kMicrosecond);

void ProfilerOverlay20(benchmark::State &state) {
    Engine &e = engine();
    // Static storage is refilled whenever the library calls this function again with another
    // iteration count.
    static Profiler p(32, 350);
    static char names[20][24];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(names[i], sizeof names[i], "Render_Section%d", i);
        ProfileSection &s = p.sections[static_cast<size_t>(i)];
        s.name = names[i];
        s.calls = 1 + i % 4;
        s.time = 0.0002f * (i + 1);
        // Section 0 is the root at depth 0; the others cycle through 1 to 3, so sections 1, 2 and
        // 3 get 2, 3 and 1.
        s.depth = static_cast<uint8_t>(i == 0 ? 0 : 1 + i % 3);
        s.graph = (i % 5 == 0) ? 1 : 0; // four sections plotted
        // The samples swing 30 % about the section's time: section 5, at 0.0012, ranges from about
        // 0.00084 to 0.00156.
        for (int k = 0; k < 350; ++k)
            s.history[static_cast<size_t>(k)] = s.time * (1 + 0.3f * std::sin(k * 0.1f + i));
    }
    for (auto _ : state) {
        drawProfiler(e, p);
        glFinish();
    }
}
BENCHMARK(ProfilerOverlay20)->Unit(benchmark::kMicrosecond);

void GlyphAtlas(benchmark::State &state) {
    for (auto _ : state) {
        // A new bitmap each pass makes its construction and release part of the figure; engine()
        // is not called here.
        GlyphBitmap b;
        renderGlyphs(b, "Verdana", 24, kGlyphSet);
        benchmark::DoNotOptimize(b.coverage.data());
    }
}
BENCHMARK(GlyphAtlas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
