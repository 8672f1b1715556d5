// The Post-processing panel's window: one row per slider (label, slider, value), then "Defaults".
#include "app/panels/post_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Builds the Post-processing window from a table: a row names a PostControls field through a
// member pointer, its range, whether it is rounded and the function that words its value.
// buildPostPanel calls buildWindow while the panel is visible, which calls buildRows, and the
// sliders write straight into panel.controls. The comparison with the last look comes after the
// widgets, so a drag or a click on "Defaults" is reported in the same call.
struct SliderRow {
    const char *label, *id;
    float PostControls::*value;
    float minimum, maximum;
    bool whole; // whole numbers only
    // Writes the value as the row shows it, with its unit.
    void (*show)(char *text, size_t size, float value);
};

void showUnits(char *text, size_t size, float v) { std::snprintf(text, size, "%.0f units", v); }
// Zero, the slider's left end, reads "no limit" instead of a number; 512 reads "512 units".
void showDistance(char *text, size_t size, float v) {
    if (v <= 0)
        std::snprintf(text, size, "no limit");
    else
        showUnits(text, size, v);
}
void showNumber(char *text, size_t size, float v) { std::snprintf(text, size, "%.0f", v); }
void showPercent(char *text, size_t size, float v) { std::snprintf(text, size, "%.0f %% white", 100 * v); }
void showFactor(char *text, size_t size, float v) { std::snprintf(text, size, "%.2f x", v); }

constexpr SliderRow kRows[] = {
    {"Occlusion distance", "##aodist", &PostControls::aodist, 0, 2048, true, showDistance},
    {"Strength", "##aomul", &PostControls::aomul, 0, 20000, true, showNumber},
    {"Far plane", "##far", &PostControls::far, 1000, 40000, true, showUnits},
    {"Bloom threshold", "##threshold", &PostControls::bloomThreshold, 0, 1, false, showPercent},
    {"Bloom amount", "##amount", &PostControls::bloomAmount, 0, 3, false, showFactor},
};
constexpr float kSliderWidth = 160;

void buildRows(PostControls &controls) {
    // The columns fit the longest label and the longest value text, so nothing is cut or moves.
    float labelWidth = 0;
    for (const SliderRow &row : kRows)
        labelWidth = std::max(labelWidth, ImGui::CalcTextSize(row.label).x);
    // Five digits cover the largest value with this unit, the far plane's 40000; a wider range
    // needs a longer sample.
    const float valueWidth = ImGui::CalcTextSize("00000 units").x;
    const ImGuiStyle &style = ImGui::GetStyle();
    // SameLine counts from the window's left edge, not from its content, so the padding is added
    // here.
    const float sliderLeft = style.WindowPadding.x + labelWidth + 2 * style.ItemSpacing.x;
    const float valueLeft = sliderLeft + kSliderWidth + style.ItemSpacing.x;
    for (const SliderRow &row : kRows) {
        float &value = controls.*row.value;
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(row.label);
        ImGui::SameLine(sliderLeft);
        ImGui::SetNextItemWidth(kSliderWidth);
        // The value is written beside the slider, where the handle cannot cover it.
        ImGui::SliderFloat(row.id, &value, row.minimum, row.maximum, "",
                           ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
        // Rounded before `show` runs, so the text and the stored value agree: 1234.4 is kept and
        // shown as 1234.
        if (row.whole) value = std::round(value);
        char text[32];
        row.show(text, sizeof text, value);
        ImGui::SameLine(valueLeft);
        ImGui::TextUnformatted(text);
        ImGui::SameLine(valueLeft + valueWidth);
        // An empty item at the end of the value column: the auto-sized window keeps its width when
        // a text shortens from "20000" to "0".
        ImGui::Dummy(ImVec2(0, 0));
    }
}

void buildWindow(PostPanel &panel) {
    const ImVec4 nearBlack(0x36 / 255.0f, 0x36 / 255.0f, 0x36 / 255.0f, 1);
    const ImVec4 silver(0xC0 / 255.0f, 0xC0 / 255.0f, 0xC0 / 255.0f, 1);
    ImGui::SetNextWindowPos(ImVec2(kPostPanelLeft, kPostPanelTop), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, nearBlack);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Post-processing", nullptr, flags)) {
        ImGui::TextColored(silver, "Post-processing");
        buildRows(panel.controls);
        if (ImGui::Button("Defaults")) panel.controls = PostControls{};
    }
    // Taken between Begin and End, while this window is the current one; End itself is due
    // whatever Begin returned.
    panel.rect = currentWindowRect();
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}
} // namespace

bool buildPostPanel(PostPanel &panel) {
    // Cleared first, so a hidden panel does not keep the rectangle of its last visible frame
    // marked as shown.
    panel.rect.shown = false;
    if (panel.visible) buildWindow(panel);
    return lookChanged(panel.lastLook, {panel.visible, panel.controls});
}
