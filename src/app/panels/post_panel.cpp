// The SSAO panel's window and what its scroll bars hand the ambient-occlusion pass.
#include "app/panels/ssao_panel.h"

#include <imgui.h>

namespace {
// The scroll bars of the panel: 249 x 16 pixels at the left of the panel, one under the other.
void scrollBar(const char *id, int top, int &position, int minimum, int maximum) {
    ImGui::SetCursorPos(ImVec2(8, static_cast<float>(top)));
    ImGui::SetNextItemWidth(249);
    // A scroll bar takes no typed value: no text field on a double click.
    ImGui::SliderInt(id, &position, minimum, maximum, "%d",
                     ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
}

void buildWindow(SsaoPanel &panel) {
    const ImVec4 nearBlack(0x36 / 255.0f, 0x36 / 255.0f, 0x36 / 255.0f, 1);
    const ImVec4 silver(0xC0 / 255.0f, 0xC0 / 255.0f, 0xC0 / 255.0f, 1);
    ImGui::SetNextWindowPos(ImVec2(kSsaoPanelLeft, kSsaoPanelTop), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kSsaoPanelWidth, kSsaoPanelHeight), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, nearBlack);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1.5f)); // 16-pixel bars
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("SSAO Control", nullptr, flags)) {
        ImGui::SetCursorPos(ImVec2(8, 8));
        ImGui::TextColored(silver, "SSAO Control");
        scrollBar("##aodist", 32, panel.aodistPosition, -1000, 1000);
        scrollBar("##aomul", 56, panel.aomulPosition, -10000, 10000);
        scrollBar("##far", 80, panel.farPosition, -10000, 10000);
    }
    panel.rect = currentWindowRect();
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}
} // namespace

AmbientOcclusionControls ssaoControls(const SsaoPanel &panel) {
    AmbientOcclusionControls c;
    c.aodist = static_cast<float>(panel.aodistPosition);
    c.aomul = static_cast<float>(panel.aomulPosition);
    c.far = static_cast<float>(panel.farPosition);
    return c;
}

bool buildSsaoPanel(SsaoPanel &panel) {
    panel.rect.shown = false;
    if (panel.visible) buildWindow(panel);
    const SsaoPanel::Look look{panel.visible, panel.aodistPosition, panel.aomulPosition, panel.farPosition};
    return lookChanged(panel.lastLook, look);
}
