// Dear ImGui under the panels, and the SSAO panel.
#include "app/panels/panels.h"

#include "app/main_window.h"
#include "app/panels/file_browser.h"
#include "app/panels/inspector_panel.h"
#include "app/panels/level_explorer.h"
#include "app/panels/panel_drawing.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "io/user_files.h"
#include "platform/platform.h"

#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdlib>
#include <string>

SsaoPanel gSsaoPanel;

namespace {
bool g_ready = false;
std::string g_iniPath; // ImGui keeps the pointer

struct PanelRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = false;
};
PanelRect g_ssaoRect; // as drawn in the last frame

// What the panels showed in the last frame; a change asks for the next frames to be drawn too.
struct PanelLook {
    bool ssaoVisible = false;
    SsaoPanel ssao;
    bool hovered = false, active = false;
    bool operator==(const PanelLook &o) const {
        return ssaoVisible == o.ssaoVisible && ssao.aodistPosition == o.ssao.aodistPosition &&
               ssao.aomulPosition == o.ssao.aomulPosition && ssao.farPosition == o.ssao.farPosition &&
               hovered == o.hovered && active == o.active;
    }
};
PanelLook g_lastLook;
long long g_builtFrames = 0, g_changedAtFrame = -1000;

// $XDG_CONFIG_HOME/vantolex/imgui.ini, else ~/.config/vantolex/imgui.ini; none without either.
// The panels write it themselves, into folders that must be there.
std::string iniPath() {
    std::string path = userFilePath(UserFolder::Config, "imgui.ini");
    if (!path.empty()) makeFoldersFor(path);
    return path;
}

bool isPointerEvent(const PlatformEvent &e) {
    return e.kind == PlatformEvent::MouseDown || e.kind == PlatformEvent::MouseUp ||
           e.kind == PlatformEvent::MouseMove || e.kind == PlatformEvent::Wheel;
}

bool inside(const PanelRect &r, int x, int y) {
    return r.shown && x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

// The scroll bars of the panel: 249 x 16 pixels at the left of the panel, one under the other.
void scrollBar(const char *id, int top, int &position, int minimum, int maximum) {
    ImGui::SetCursorPos(ImVec2(8, static_cast<float>(top)));
    ImGui::SetNextItemWidth(249);
    // A scroll bar takes no typed value: no text field on a double click.
    ImGui::SliderInt(id, &position, minimum, maximum, "%d",
                     ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
}

void buildSsaoPanel() {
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
        scrollBar("##aodist", 32, gSsaoPanel.aodistPosition, -1000, 1000);
        scrollBar("##aomul", 56, gSsaoPanel.aomulPosition, -10000, 10000);
        scrollBar("##far", 80, gSsaoPanel.farPosition, -10000, 10000);
    }
    ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    g_ssaoRect = {static_cast<int>(pos.x), static_cast<int>(pos.y), static_cast<int>(size.x),
                  static_cast<int>(size.y), true};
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

bool initPanels(MainWindow &mainWindow) {
    if (g_ready) return true;
    void *window = nativeWindow(mainWindow.window), *context = nativeGlContext(mainWindow.window);
    if (!window || !context) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    g_iniPath = iniPath();
    io.IniFilename = g_iniPath.empty() ? nullptr : g_iniPath.c_str();
    registerLevelExplorerSettings(); // before the first frame reads the file
    // The view has its own pointer; the panels leave it alone.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window *>(window), context)) {
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL2_Init()) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    if (!createPanelFontTexture()) {
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    g_ready = true;
    return true;
}

void shutDownPanels() {
    if (!g_ready) return;
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    g_ready = false;
    g_ssaoRect = {};
}

bool pointerOverPanels(int x, int y) {
    return inside(g_ssaoRect, x, y) || pointerOverInspector(x, y) || pointerOverFileBrowser(x, y) ||
           pointerOverLevelExplorer(x, y);
}

bool panelsTakeKeys() { return g_ready && ImGui::GetIO().WantTextInput; }

bool panelsTakeEvent(const MainWindow &, const PlatformEvent &event) {
    if (!g_ready) return false;
    if (event.native) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event *>(event.native));
    if (!isPointerEvent(event)) return false;
    // A slider dragged off the panel keeps the pointer until the button is up.
    if (ImGui::IsAnyItemActive()) return true;
    return pointerOverPanels(event.x, event.y);
}

void buildPanels(MainWindow &mainWindow) {
    if (!g_ready) return;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    g_ssaoRect.shown = false;
    if (mainWindow.ssaoPanelVisible) buildSsaoPanel();
    const bool inspectorChanged = buildInspectorPanel(mainWindow);
    buildFileBrowser();
    const bool explorerChanged = buildLevelExplorer(mainWindow);
    PanelLook look;
    look.ssaoVisible = mainWindow.ssaoPanelVisible;
    look.ssao = gSsaoPanel;
    look.hovered = ImGui::IsAnyItemHovered();
    look.active = ImGui::IsAnyItemActive();
    ImGui::Render();
    ++g_builtFrames;
    if (!(look == g_lastLook) || inspectorChanged || explorerChanged) g_changedAtFrame = g_builtFrames;
    g_lastLook = look;
}

// The open file browser blinks its cursor and follows typing: every frame is drawn.
bool panelsNeedRedraw() { return g_ready && (fileBrowserOpen() || g_builtFrames - g_changedAtFrame < 2); }

void drawPanels(bool drawing) {
    if (!g_ready || !drawing) return;
    ImDrawData *data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;
    // The back end draws from client arrays with the fixed-function pipeline on the window: no
    // buffer object, program or second texture unit may be left in its way.
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    ext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    ext::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    ext::glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    for (int unit = 3; unit >= 1; --unit) {
        ext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    drawPanelData(data);
    glPopAttrib();
    // It switched client arrays on and off behind the cache.
    forgetClientArrays();
}
