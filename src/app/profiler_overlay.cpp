// The profiler overlay: labels, reference lines, graph scale easing, history graphs, markers,
// and the marker hit test of a left click.
#include "app/profiler_overlay.h"

#include "app/text_fit.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/render_state.h"

#include <algorithm>
#include <cstdio>

float profilerGraphScale = 50.0f;

namespace {

constexpr float kGraphLeft = 0.02f, kGraphRight = 0.98f, kBase = 0.95f;
constexpr float kReferenceTimes[5] = {1.0f / 60, 1.0f / 30, 1.0f / 15, 1.0f / 7, 1.0f / 3};
const char *const kReferenceLabels[5] = {"60fps", "30fps", "15fps", "7fps", "3fps"};

bool shown(const ProfileSection &s) { return s.name != nullptr && s.calls >= 1; }

// Each section keeps its own hue, 30/256 of the circle apart. The hue wraps round the circle:
// past the twelfth section it would leave 0..1, where no colour is set and the previous one
// (black, from the shadow) would stay.
void sectionColour(int32_t index, float alpha) {
    setColourHsv(static_cast<float>((30 * index) % 256) / 256, 190.0f / 256, 255.0f / 256, alpha);
}

void grey() { glColor4f(0.25f, 0.25f, 0.25f, 1); }
void black() { glColor4f(0, 0, 0, 1); }

void drawIndex(Engine &engine, int32_t index, float x, float y) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", index);
    black();
    const float size = sizeForRowHeight(110, engine.aspect, 0.02f);
    float width = 0;
    if (engine.defaultFont >= 0 && static_cast<size_t>(engine.defaultFont) < engine.fonts.size())
        width = flatTextWidth(engine.fonts[static_cast<size_t>(engine.defaultFont)], text, size);
    drawText(engine, engine.defaultFont, text, std::min(x, 0.995f - width), y, size);
}

// The history as a line strip, oldest first; returns the mean height of its points.
float drawHistory(const Profiler &p, const ProfileSection &s) {
    const int32_t length = p.historyLength;
    if (length <= 0 || s.history.size() < static_cast<size_t>(length)) return kBase;
    float sum = 0;
    glBegin(GL_LINE_STRIP);
    for (int32_t k = 0; k < length; ++k) {
        float value = s.history[static_cast<size_t>((p.historyIndex + k) % length)];
        float x = k / (350 * 1.0416667f) + kGraphLeft;
        float y = kBase - value * profilerGraphScale;
        glVertex2f(x, y);
        sum += y;
    }
    glEnd();
    return sum / length;
}

} // namespace

std::vector<OverlayRow> overlayRows(const Profiler &p) {
    std::vector<OverlayRow> rows;
    int r = 0;
    for (size_t i = 0; i < p.sections.size(); ++i) {
        const ProfileSection &s = p.sections[i];
        if (!shown(s)) continue;
        rows.push_back({static_cast<int32_t>(i), s.depth * 0.0125f + 0.02f, r * 0.02f + 0.015f});
        ++r;
    }
    return rows;
}

void overlayMarker(const OverlayRow &row, Vec4 corners[3]) {
    corners[0] = make(row.x, row.y + 0.001f, 0);
    corners[1] = make(row.x + 0.02f, row.y + 0.01f, 0);
    corners[2] = make(row.x, row.y + 0.019f, 0);
}

float overlayTargetScale(float peak) {
    float scale = 50;
    for (float t : kReferenceTimes)
        if (peak > t) scale *= 0.5f;
    return scale;
}

float overlayPeak(const Profiler &p) {
    float peak = 0;
    for (const ProfileSection &s : p.sections)
        if (shown(s))
            for (float v : s.history)
                peak = v > peak ? v : peak;
    return peak;
}

void drawProfiler(Engine &engine, Profiler &p) {
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_GREATER | RS_OPAQUE);
    const std::vector<OverlayRow> rows = overlayRows(p);
    // Rows are 0.02 of the view apart: on a wide view size 65 would draw them into each other.
    const float labelSize = sizeForRowHeight(65, engine.aspect, 0.02f);

    for (const OverlayRow &row : rows) {
        const ProfileSection &s = p.sections[static_cast<size_t>(row.section)];
        char text[256];
        std::snprintf(text, sizeof text, "    %s (%d) %1.4f", s.name, s.calls, static_cast<double>(s.time));
        black();
        drawText(engine, engine.defaultFont, text, row.x + 0.002f, row.y + 0.002f, labelSize);
        if (s.graph)
            sectionColour(row.section, 255.0f / 256);
        else
            grey();
        drawText(engine, engine.defaultFont, text, row.x, row.y, labelSize);
    }

    profilerGraphScale += (overlayTargetScale(overlayPeak(p)) - profilerGraphScale) * 0.05f;

    glColor4f(0.75f, 0.75f, 0.75f, 1);
    // The reference labels stay inside the view: pulled in from the right edge as far as they
    // are wide, and left out while their line is above the top.
    const float referenceSize = sizeForRowHeight(100, engine.aspect, 0.04f);
    const float referenceHeight = lineAdvance(engine, engine.defaultFont, referenceSize);
    for (int k = 0; k < 5; ++k) {
        const float y = kBase - profilerGraphScale * kReferenceTimes[k];
        if (y < 0 || y + referenceHeight > 1) continue;
        float width = 0;
        if (engine.defaultFont >= 0 && static_cast<size_t>(engine.defaultFont) < engine.fonts.size())
            width = flatTextWidth(engine.fonts[static_cast<size_t>(engine.defaultFont)], kReferenceLabels[k],
                                  referenceSize);
        drawText(engine, engine.defaultFont, kReferenceLabels[k], std::min(0.95f, 0.995f - width), y,
                 referenceSize);
    }

    setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    pushTextSpace();
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (float t : kReferenceTimes) {
        float y = kBase - profilerGraphScale * t;
        glVertex2f(kGraphLeft, y), glVertex2f(kGraphRight, y);
    }
    glVertex2f(kGraphLeft, kBase), glVertex2f(kGraphRight, kBase);
    glEnd();

    for (const OverlayRow &row : rows) {
        const ProfileSection &s = p.sections[static_cast<size_t>(row.section)];
        setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
        if (s.graph) {
            // The line pass is opaque: the alpha of this colour has no effect.
            sectionColour(row.section, 1.0f / 256);
            float a = drawHistory(p, s);
            glBegin(GL_TRIANGLES);
            glVertex2f(0, a - 0.009f), glVertex2f(0.02f, a), glVertex2f(0, a + 0.009f);
            glVertex2f(0.98f, a), glVertex2f(1.0f, a - 0.009f), glVertex2f(1.0f, a + 0.009f);
            glEnd();
            drawIndex(engine, row.section, 0.0005f, a - 0.005f);
            drawIndex(engine, row.section, 0.99f, a - 0.005f);
            sectionColour(row.section, 1.0f / 256);
        } else {
            grey();
        }
        setRenderState(RS_NO_CULL | RS_NO_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
        Vec4 marker[3];
        overlayMarker(row, marker);
        glBegin(GL_TRIANGLES);
        for (const Vec4 &c : marker)
            glVertex2f(c.x, c.y);
        glEnd();
        drawIndex(engine, row.section, row.x + 0.0005f, row.y - 0.005f + 0.01f);
    }
    popTextSpace();
}

int32_t profilerHitTest(Profiler &p, float px, float py) {
    const Vec4 point = make(px, py, 0);
    for (const OverlayRow &row : overlayRows(p)) {
        Vec4 marker[3];
        overlayMarker(row, marker);
        if (pointInTriangle(point, marker)) {
            p.sections[static_cast<size_t>(row.section)].graph ^= 1;
            return row.section;
        }
    }
    return -1;
}

int32_t profilerOverlayClick(const Engine &engine, float px, float py) {
    if (!engine.profilerOverlay) return -1;
    return profilerHitTest(profiler, px, py);
}
