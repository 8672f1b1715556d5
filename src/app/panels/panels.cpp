// The Dear ImGui set-up under the panels: its context and back ends, the panels' frame, their
// drawing over the window, and which events, keys and redraws are theirs.
#include "app/panels/panels.h"

#include "app/panels/file_browser.h"
#include "app/panels/panel_drawing.h"
#include "app/panels/panel_settings.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "io/user_files.h"
#include "level/level_guard.h"
#include "platform/platform.h"

#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace {
// The settings are read and written here, not by Dear ImGui's own file code: read like any
// file kept for the user (a regular file under 1 MiB, or the defaults) and trimmed to what the
// panels could have written; written whole through a temporary file.
void loadPanelSettings(const std::string &path) {
    std::string ini;
    if (!readSmallFile(path, ini, 1 << 20)) return;
    const std::string trimmed = trimmedPanelSettings(ini);
    ImGui::LoadIniSettingsFromMemory(trimmed.data(), trimmed.size());
}

void savePanelSettings(const std::string &path) {
    ImGuiIO &io = ImGui::GetIO();
    io.WantSaveIniSettings = false;
    if (path.empty()) return;
    size_t size = 0;
    const char *ini = ImGui::SaveIniSettingsToMemory(&size);
    replaceFile(path, std::string(ini, size));
}

bool isPointerEvent(const PlatformEvent &e) {
    return e.kind == PlatformEvent::MouseDown || e.kind == PlatformEvent::MouseUp ||
           e.kind == PlatformEvent::MouseMove || e.kind == PlatformEvent::Wheel;
}

// The frame's pointer from the queue, in place of the one the back end read at this moment.
void showQueuedPointer(PointerQueue &queue) {
    ImGuiIO &io = ImGui::GetIO();
    const PointerState p = nextPointerState(queue);
    // The back end says the pointer is off the window; a held button keeps it ours.
    if (io.MousePos.x != -FLT_MAX || p.buttons != 0)
        io.MousePos = ImVec2(static_cast<float>(p.x), static_cast<float>(p.y));
    io.MouseDown[ImGuiMouseButton_Left] = (p.buttons & 1) != 0;
    io.MouseDown[ImGuiMouseButton_Middle] = (p.buttons & 2) != 0;
    io.MouseDown[ImGuiMouseButton_Right] = (p.buttons & 4) != 0;
}

// Whether a text field has the keyboard at this moment (Dear ImGui's own flag for it lags a frame
// behind, and a key that comes in that frame must already be the view's).
bool textFieldActive() {
    const ImGuiContext &g = *ImGui::GetCurrentContext();
    return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

void dropTextField() { ImGui::SetWindowFocus(nullptr); } // the field goes with the focus

// A text field gives the keyboard back when the pointer leaves the panels (a window opened with
// its search box ready keeps it until then, or until a click elsewhere); the file browser keeps
// it while open.
void giveKeysBackOffPanels(PanelSetUp &setUp) {
    const bool over = ImGui::GetCurrentContext()->HoveredWindow != nullptr;
    if (setUp.pointerOverPanel && !over && textFieldActive() && !fileBrowserOpen() &&
        !ImGui::IsAnyMouseDown())
        dropTextField();
    setUp.pointerOverPanel = over;
}
} // namespace

bool initPanels(Panels &panels, PlatformWindow *platformWindow) {
    PanelSetUp &setUp = panels.setUp;
    if (setUp.ready) return true;
    void *window = nativeWindow(platformWindow), *context = nativeGlContext(platformWindow);
    if (!window || !context) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    // $XDG_CONFIG_HOME/vantolex/imgui.ini, else ~/.config/vantolex/imgui.ini; none without either.
    setUp.iniPath = userFilePath(UserFolder::Config, "imgui.ini");
    io.IniFilename = nullptr;
    registerLevelExplorerSettings(panels.explorer); // before the file is read
    loadPanelSettings(setUp.iniPath);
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
    setUp.ready = true;
    return true;
}

void shutDownPanels(Panels &panels) {
    if (!panels.setUp.ready) return;
    savePanelSettings(panels.setUp.iniPath);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    panels.setUp.ready = false;
    panels.post.rect = {};
}

bool pointerOverPanels(const Panels &panels, int x, int y) {
    return panels.post.rect.contains(x, y) || panels.inspector.rect.contains(x, y) ||
           pointerOverFileBrowser(x, y) || panels.explorer.rect.contains(x, y) ||
           panels.keys.rect.contains(x, y) || panels.textures.rect.contains(x, y);
}

bool panelsTakeKeys(const Panels &panels) { return panels.setUp.ready && textFieldActive(); }

bool panelsTakeEvent(Panels &panels, const PlatformEvent &event) {
    if (!panels.setUp.ready) return false;
    PointerQueue &pointer = panels.setUp.pointer;
    switch (event.kind) {
    case PlatformEvent::MouseMove: queuePointerMove(pointer, event.x, event.y); break;
    case PlatformEvent::MouseDown:
        // A press in the view gives the keys back at once: the keys that follow it are the view's
        // even before its frame has run.
        if (textFieldActive() && !fileBrowserOpen() && !pointerOverPanels(panels, event.x, event.y))
            dropTextField();
        [[fallthrough]];
    case PlatformEvent::MouseUp:
        queuePointerButton(pointer, event.button, event.kind == PlatformEvent::MouseDown, event.x, event.y);
        break;
    // A key pressed outside a text field is the view's: Tab, say, must not walk the focus into
    // the explorer's search box. Releases always go, so no key stays down in Dear ImGui.
    case PlatformEvent::KeyDown:
        if (!textFieldActive() && !fileBrowserOpen()) break;
        [[fallthrough]];
    default:
        if (event.native) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event *>(event.native));
    }
    if (!isPointerEvent(event)) return false;
    // A slider dragged off the panel keeps the pointer until the button is up.
    if (ImGui::IsAnyItemActive()) return true;
    return pointerOverPanels(panels, event.x, event.y);
}

void buildPanels(Panels &panels, Level &level, SimState &sim, Camera &camera, bool levelAlone) {
    PanelSetUp &setUp = panels.setUp;
    if (!setUp.ready) return;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    showQueuedPointer(setUp.pointer);
    ImGui::NewFrame();
    giveKeysBackOffPanels(setUp);
    // Every panel is built, whatever an earlier one said: no short-circuit.
    bool changed = buildPostPanel(panels.post);
    changed |= buildInspectorPanel(panels.inspector, level);
    buildFileBrowser();
    if (!levelAlone) {
        changed |= buildLevelExplorer(panels.explorer, level, sim, camera);
        changed |= buildKeysPanel(panels.keys);
        LevelReadGuard tables(level);
        if (panels.explorer.showTextureRect >= 0 && tables)
            showTextureRect(panels.textures, level, panels.explorer.showTextureRect);
        panels.explorer.showTextureRect = -1;
        changed |= buildTexturesPanel(panels.textures, tables ? &level : nullptr);
    }
    changed |= lookChanged(setUp.lastLook, {ImGui::IsAnyItemHovered(), ImGui::IsAnyItemActive()});
    ImGui::Render();
    if (ImGui::GetIO().WantSaveIniSettings) savePanelSettings(setUp.iniPath);
    ++setUp.builtFrames;
    if (changed) setUp.changedAtFrame = setUp.builtFrames;
}

// The open file browser blinks its cursor and follows typing: every frame is drawn.
bool panelsNeedRedraw(const Panels &panels) {
    const PanelSetUp &setUp = panels.setUp;
    return setUp.ready && (fileBrowserOpen() || pointerQueued(setUp.pointer) ||
                           setUp.builtFrames - setUp.changedAtFrame < 2);
}

void drawPanels(const Panels &panels, bool drawing) {
    if (!panels.setUp.ready || !drawing) return;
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
