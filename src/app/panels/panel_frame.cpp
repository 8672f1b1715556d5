// The rectangle of the window being built, as the pointer's hit tests read it.
#include "app/panels/panel_frame.h"

#include <imgui.h>

PanelRect currentWindowRect() {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    return {static_cast<int>(pos.x), static_cast<int>(pos.y), static_cast<int>(size.x),
            static_cast<int>(size.y), true};
}
