// The file browser drawn with Dear ImGui. What it lists comes from browser_entries; opening a
// file only queues it, as a drop does.
#include "app/panels/file_browser.h"

#include "app/globals.h"
#include "app/panels/browser_entries.h"
#include "app/panels/recent_files.h"
#include "base/key_codes.h"

#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Keeps the browser's whole state in one object and draws the window from it on every panel frame.
// Listing a folder or an archive refills the entries, while choosing a level queues it and closes
// the browser. Key presses only set flags, which buildFileBrowser acts on when it next draws.
// Closing leaves the folder in place, so the next opening lists it afresh. The rectangle stored at
// the end of a build answers pointer tests until the following one.
struct Browser {
    bool open = false;
    bool focusPath = false;
    std::string folder;  // the folder listed
    std::string archive; // non-empty: the archive whose members are listed
    std::vector<BrowserEntry> entries;
    std::string error;
    char typed[4096] = {};
    std::vector<std::string> recent;
    bool recentLoaded = false;
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = false;
    // Enter and Escape come from the window's key events: a tap shorter than a frame would be
    // lost between two of the panels' frames.
    bool enter = false, escape = false;
};
Browser g;

void loadRecentOnce() {
    // The flag decides, not the list's size, so a list that came back empty is not loaded again.
    if (g.recentLoaded) return;
    g.recent = loadRecentFiles(recentFilesPath());
    g.recentLoaded = true;
}

// The "%s" keeps a percent sign in a path from acting as a format; text beyond 4095 bytes is cut
// to fit the buffer.
void setTyped(const std::string &text) { std::snprintf(g.typed, sizeof g.typed, "%s", text.c_str()); }

void showFolder(const std::string &folder) {
    g.folder = folder;
    // An empty archive name is what switches the drawing back to the folder view.
    g.archive.clear();
    g.entries = listFolder(folder, g.error);
    setTyped(folder);
}

void showArchive(const std::string &archive) {
    // The folder is left alone, so "[..]" returns to the last listed folder, even when the archive
    // was typed from elsewhere.
    g.archive = archive;
    g.entries = listArchive(archive, g.error);
    // An error from the listing itself takes precedence over this message.
    if (g.error.empty() && g.entries.empty()) g.error = "no level files in this archive";
    // With the bar at the end, Enter lists the archive again, and a member name can be typed
    // straight after it.
    setTyped(archive + "|");
}

void openLevel(const std::string &path) {
    queueLevel(path.c_str());
    closeFileBrowser();
}

bool isFolder(const std::string &path) {
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A typed path: a folder is listed, a lone zip archive shows its members, anything else is
// opened (the load says why when it cannot be).
void takeTyped() {
    // A copy, because showFolder and showArchive overwrite the typed buffer.
    std::string path = g.typed;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    if (path.empty()) return;
    if (path.find('|') == std::string::npos && isFolder(path)) {
        // One trailing slash is removed, so "/maps/" becomes "/maps"; "/" itself is kept, since it
        // would otherwise become empty.
        showFolder(path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path);
    } else if (path.find('|') == std::string::npos && isZipName(path)) {
        showArchive(path);
    } else if (!path.empty() && path.back() == '|') {
        showArchive(path.substr(0, path.size() - 1));
    } else {
        openLevel(path);
    }
}

std::string startFolder() {
    loadRecentOnce();
    if (!g.recent.empty()) {
        // Cuts off the member part: "/maps/a.zip|one" gives "/maps/a.zip", and the folder below
        // becomes "/maps". Without a bar, find returns npos and the whole path is kept.
        std::string first = g.recent.front().substr(0, g.recent.front().find('|'));
        size_t cut = first.find_last_of('/');
        // For a file directly under the root, cut is 0 and substr would give an empty name, hence
        // the "/".
        std::string folder = cut == 0 ? "/" : first.substr(0, cut);
        if (isFolder(folder)) return folder;
    }
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "/";
}
} // namespace

void openFileBrowser() {
    // A repeated call must not list again, which would replace a path being typed.
    if (g.open) return;
    g.open = true;
    g.focusPath = true;
    showFolder(g.folder.empty() ? startFolder() : g.folder);
}

void closeFileBrowser() {
    g.open = false;
    // Cleared here too, so that pointer tests fail at once and not only after the next build.
    g.shown = false;
}

bool fileBrowserOpen() { return g.open; }

void fileBrowserKey(int key) {
    // Keys pressed while closed are dropped; otherwise an old Enter would act as soon as the
    // browser opened.
    if (!g.open) return;
    if (key == VK_RETURN) g.enter = true;
    if (key == VK_ESCAPE) g.escape = true;
}

bool pointerOverFileBrowser(int x, int y) {
    // The right and bottom edges are outside: with left 80 and width 640, x 719 is inside and 720
    // is not.
    return g.shown && x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.height;
}

void rememberOpenedLevel(const std::string &path) {
    // The stored list must be in memory before the new entry is added, or the save would replace
    // it with that entry alone.
    loadRecentOnce();
    addRecentFile(g.recent, absoluteLevelPath(path));
    saveRecentFiles(recentFilesPath(), g.recent);
}

void buildFileBrowser() {
    g.shown = false;
    if (!g.open) return;
    const ImGuiIO &io = ImGui::GetIO();
    // Shrinks with the display: 600 by 400 gives a window of 580 by 340.
    const ImVec2 size(std::min(640.0f, io.DisplaySize.x - 20), std::min(520.0f, io.DisplaySize.y - 60));
    ImGui::SetNextWindowPos(ImVec2((io.DisplaySize.x - size.x) / 2, 40), ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    bool keep = true;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Open a level", &keep, flags)) {
        ImGui::TextUnformatted("Path (Enter opens it):");
        ImGui::SetNextItemWidth(-1);
        if (g.focusPath) {
            ImGui::SetKeyboardFocusHere();
            g.focusPath = false;
        }
        ImGui::InputText("##path", g.typed, sizeof g.typed);
        // Handled after InputText, so that the buffer already holds this frame's typing.
        if (g.enter) {
            g.enter = false;
            takeTyped();
            // Still open means a folder or archive was listed, so the path box takes the focus
            // again for the next entry.
            g.focusPath = g.open;
        }
        if (g.open) {
            if (!g.recent.empty() &&
                ImGui::CollapsingHeader("Recent levels", ImGuiTreeNodeFlags_DefaultOpen)) {
                // openLevel closes the browser, and the test on g.open then ends the loop.
                for (size_t i = 0; i < g.recent.size() && g.open; ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    if (ImGui::Selectable(g.recent[i].c_str())) openLevel(g.recent[i]);
                    ImGui::PopID();
                }
            }
        }
        if (g.open) {
            ImGui::Separator();
            ImGui::TextUnformatted(g.archive.empty() ? g.folder.c_str() : g.archive.c_str());
            if (!g.error.empty()) ImGui::TextColored(ImVec4(1, 0.5f, 0.4f, 1), "%s", g.error.c_str());
            ImGui::BeginChild("##entries", ImVec2(0, 0), true);
            if (!g.archive.empty() && ImGui::Selectable("[..]")) showFolder(g.folder);
            std::vector<BrowserEntry> entries = g.entries; // a click may list another folder
            // After a folder or archive click the loop finishes the old rows from the copy; the
            // new listing appears in the next frame.
            for (size_t i = 0; i < entries.size() && g.open; ++i) {
                const BrowserEntry &e = entries[i];
                std::string label = e.kind == BrowserEntry::Folder    ? "[" + e.name + "]"
                                    : e.kind == BrowserEntry::Archive ? e.name + "  (zip)"
                                                                      : e.name;
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::Selectable(label.c_str())) {
                    if (e.kind == BrowserEntry::Folder)
                        showFolder(joinPath(g.folder, e.name));
                    else if (e.kind == BrowserEntry::Archive)
                        showArchive(joinPath(g.folder, e.name));
                    else if (e.kind == BrowserEntry::Member)
                        openLevel(g.archive + "|" + e.name);
                    else
                        openLevel(joinPath(g.folder, e.name));
                }
                ImGui::PopID();
            }
            ImGui::EndChild();
        }
        if (g.escape) keep = false;
        g.escape = false;
    }
    // Read before End, while this window is still the current one.
    ImVec2 pos = ImGui::GetWindowPos(), drawn = ImGui::GetWindowSize();
    // Dear ImGui needs End whatever Begin returned, so it stands outside the if.
    ImGui::End();
    if (!keep) closeFileBrowser();
    // A browser closed during this build leaves shown false.
    if (g.open) {
        g.left = static_cast<int>(pos.x), g.top = static_cast<int>(pos.y);
        g.width = static_cast<int>(drawn.x), g.height = static_cast<int>(drawn.y);
        g.shown = true;
    }
}
