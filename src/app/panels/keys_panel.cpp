// The Keys window: the key table grouped and filtered, and its Dear ImGui window.
#include "app/panels/keys_panel.h"

#include <imgui.h>

#include "app/panels/explorer_table.h"

#include <algorithm>

namespace {
// Each word has to occur somewhere in the keys, the help text or the group name, in any order and
// also inside a longer word. With no words all_of is true, so an empty search lists every binding.
bool matches(const KeyBinding &b, const std::vector<std::string> &words) {
    const std::string text =
        lowered(plainKeyText(b.keyText) + " " + b.helpText + " " + keyGroupName(keyGroup(b.action)));
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string &w) { return text.find(w) != std::string::npos; });
}
} // namespace

// Copies the text without its backticks: "`F3`" becomes "F3". The seven-character sequence for a
// literal backtick is tested first, since its own backticks would otherwise all be dropped.
std::string plainKeyText(const char *keyText) {
    // "`` ` ``" is the README's way to show a backtick as code; every other backtick is a mark.
    std::string text(keyText), out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Near the end of the text, compare takes the shorter rest, which then is unequal, so
        // nothing is read past the end.
        if (text.compare(i, 7, "`` ` ``") == 0) {
            out += '`';
            // Six here and one from the loop's ++i skip the seven characters of the sequence.
            i += 6;
        } else if (text[i] != '`') {
            out += text[i];
        }
    }
    return out;
}

// Goes through the whole key table once per group, which gives the groups in enum order and the
// bindings inside each in table order. The result holds indices, not copies.
std::vector<KeysGroupRows> listedKeys(std::string_view search) {
    const std::vector<std::string> words = searchTerms(search);
    std::vector<KeysGroupRows> groups;
    for (int g = 0; g < kKeyGroupCount; ++g) {
        KeysGroupRows rows{static_cast<KeyGroup>(g), {}};
        for (size_t i = 0; i < kKeyBindingCount; ++i)
            if (keyGroup(kKeyBindings[i].action) == rows.group && matches(kKeyBindings[i], words))
                rows.bindings.push_back(i);
        if (!rows.bindings.empty()) groups.push_back(std::move(rows));
    }
    return groups;
}

void toggleKeysPanel(KeysPanel &panel) {
    panel.open = !panel.open;
    // Closing also clears the request, so none is left over from a window that closed before it
    // was drawn.
    panel.focusSearch = panel.open;
}

namespace {
void buildList(const std::vector<KeysGroupRows> &groups) {
    // Measured over the whole key table, not the filtered groups: the key column keeps its width
    // while the user types, and the separate tables of the groups line up.
    float keyWidth = 0;
    for (size_t i = 0; i < kKeyBindingCount; ++i)
        keyWidth = std::max(keyWidth, ImGui::CalcTextSize(plainKeyText(kKeyBindings[i].keyText).c_str()).x);
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV;
    for (const KeysGroupRows &rows : groups) {
        ImGui::Spacing();
        ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.4f, 1), "%s", keyGroupName(rows.group));
        ImGui::Separator();
        // All groups use the table name "##keys"; the group number on the ID stack makes them
        // distinct tables.
        ImGui::PushID(static_cast<int>(rows.group));
        if (ImGui::BeginTable("##keys", 2, flags)) {
            ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthFixed, keyWidth + 8);
            ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch);
            for (size_t i : rows.bindings) {
                const KeyBinding &b = kKeyBindings[i];
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(plainKeyText(b.keyText).c_str());
                ImGui::TableNextColumn();
                // Passed through "%s" so that a percent sign in the help text is not read as a
                // format.
                ImGui::TextWrapped("%s", b.helpText);
            }
            ImGui::EndTable();
        }
        ImGui::PopID();
    }
    if (groups.empty()) ImGui::TextDisabled("No key matches.");
}
} // namespace

bool buildKeysPanel(KeysPanel &panel) {
    panel.rect.shown = false;
    KeysPanel::Look look;
    if (panel.open) {
        const ImGuiIO &io = ImGui::GetIO();
        // At first in the middle of the view, as large as it comfortably allows.
        const ImVec2 size(std::min(640.0f, io.DisplaySize.x - 40), std::min(520.0f, io.DisplaySize.y - 80));
        // On a 1280 by 720 display the first size is 640 by 520 and x is (1280 - 640) / 2 = 320.
        // FirstUseEver leaves a window alone that the user has moved or sized.
        ImGui::SetNextWindowPos(ImVec2((io.DisplaySize.x - size.x) / 2, 50), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSizeConstraints(ImVec2(280, 160), ImVec2(FLT_MAX, FLT_MAX));
        keepNextWindowInside("Keys", 280, 160);
        ImGui::SetNextWindowBgAlpha(1.0f); // opaque: a software renderer pays for every blend
        if (ImGui::Begin("Keys", &panel.open, ImGuiWindowFlags_NoCollapse)) {
            ImGui::SetNextItemWidth(-1);
            // The call aims at the next widget, so it must stand directly before the search box.
            if (panel.focusSearch) ImGui::SetKeyboardFocusHere();
            panel.focusSearch = false;
            ImGui::InputTextWithHint("##search", "Search: a key or a word (\"record\", \"F3\")", panel.search,
                                     sizeof panel.search);
            if (ImGui::BeginChild("##list")) {
                buildList(listedKeys(panel.search));
                // Read inside the child, whose scroll it is; the outer window has its own.
                look.scroll = ImGui::GetScrollY();
            }
            ImGui::EndChild();
        }
        panel.rect = currentWindowRect();
        ImGui::End();
        // The hash stands in for the search text, which keeps Look small and cheap to compare.
        look.search = std::hash<std::string_view>{}(panel.search);
    }
    look.open = panel.open; // after its own close button
    return lookChanged(panel.lastLook, look);
}
