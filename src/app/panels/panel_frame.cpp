// The rectangle of the window being built, as the pointer's hit tests read it, and the rule that
// keeps a window inside the main one.
#include "app/panels/panel_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

PanelRect currentWindowRect() {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    return {static_cast<int>(pos.x), static_cast<int>(pos.y), static_cast<int>(size.x),
            static_cast<int>(size.y), true};
}

void keepNextWindowInside(const char *name, float minimumWidth, float minimumHeight) {
    const ImGuiWindow *window = ImGui::FindWindowByName(name);
    if (!window) return; // the first frame places it as its own code says
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The main window's title bar is drawn over the top rows: a panel's own title stays below it.
    constexpr float kTop = 25;
    ImVec2 pos = window->Pos, size = window->SizeFull;
    size.x = std::max(minimumWidth, std::min(size.x, display.x));
    size.y = std::max(minimumHeight, std::min(size.y, display.y - kTop));
    pos.x = std::max(0.0f, std::min(pos.x, display.x - size.x));
    pos.y = std::max(kTop, std::min(pos.y, display.y - size.y));
    if (pos.x != window->Pos.x || pos.y != window->Pos.y) ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    if (size.x != window->SizeFull.x || size.y != window->SizeFull.y)
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
}
