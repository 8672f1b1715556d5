// The animation browser window and the state comparison that tells the redraw gate it changed.
#include "app/panels/inspector_panel.h"

#include "app/shell_settings.h"
#include "level/level_guard.h"
#include "sim/animation.h"

#include <imgui.h>

#include <algorithm>

namespace {
// Draws the window from the list kept in the panel, so a null level still gives a full window with
// the old text. A slider move made without a level is not lost: shownAnimation then differs from
// listedAnimation, and the list is refilled on the first frame that brings a level again.
void buildWindow(InspectorPanel &panel, const Level *level) {
    const ImVec4 lightGrey(0xF0 / 255.0f, 0xF0 / 255.0f, 0xF0 / 255.0f, 1);
    const ImVec4 nearBlack(0x36 / 255.0f, 0x36 / 255.0f, 0x36 / 255.0f, 1);
    const ImVec4 listText(0xC0 / 255.0f, 0xC0 / 255.0f, 0xC0 / 255.0f, 1);
    const ImVec4 black(0, 0, 0, 1);
    // As wide as the longest line (up to two fifths of the window; longer lines scroll), as tall
    // as the window leaves above the status line.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The width is measured over all lines, not just the visible ones, so it stays put while the
    // list scrolls. Starting with the caption gives a sensible width for an empty list too.
    float longest = ImGui::CalcTextSize(panel.list.caption.c_str()).x;
    for (const std::string &line : panel.list.lines)
        longest = std::max(longest, ImGui::CalcTextSize(line.c_str()).x);
    // The list's own padding and its scroll bar come beside the text.
    const float extra = 2 * kInspectorMargin + 4 + ImGui::GetStyle().ScrollbarSize;
    // std::clamp needs its upper bound to be no less than its lower one, hence the inner max. On a
    // display 400 wide, two fifths are 160, so both bounds become 201; at 1920 the window may grow
    // to 768.
    const float width = std::clamp(longest + extra, static_cast<float>(kInspectorWidth),
                                   std::max(static_cast<float>(kInspectorWidth), display.x * 0.4f));
    // A display 720 high gives 720 - 40 - 112 = 568. One 300 high would give 148, so the floor of
    // 160 takes over and the window reaches into the rows otherwise left free.
    const float height = std::max(160.0f, display.y - kInspectorTop - kInspectorBottomRows);
    const float inner = width - 2 * kInspectorMargin; // the controls' and the list's width
    // Place and size are set anew each frame, because they follow the display size and the longest
    // line.
    ImGui::SetNextWindowPos(ImVec2(kInspectorLeft, kInspectorTop), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, lightGrey);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 5);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // These three style variables and the window colour are pushed before Begin and popped after
    // End, outside the if, so that the stacks balance even when Begin returns false.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1.5f)); // keeps the controls compact
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Animation Inspector", nullptr, flags)) {
        ImGui::SetCursorPos(ImVec2(kInspectorMargin, 8));
        ImGui::SetNextItemWidth(inner);
        // SliderInt needs max >= min, even with an empty table.
        const int maximum = std::max(0, panel.lastAnimation);
        // The slider writes shownAnimation itself and returns true only for a change by the user.
        // A value set from the character beforehand therefore does not switch the tracking off.
        if (ImGui::SliderInt("##animation", &panel.shownAnimation, 0, maximum, "%d",
                             ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput))
            panel.followCharacter = false; // a manual pick stops the tracking
        // Tested after the slider, so a new pick is listed in the same frame. INT_MIN in
        // listedAnimation can match no slider value and so forces the refill.
        if (level && panel.shownAnimation != panel.listedAnimation) listInspectedAnimation(panel, *level);

        // Dark text and light controls on the pale background.
        ImGui::PushStyleColor(ImGuiCol_Text, black);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(1, 1, 1, 1));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.9f, 0.95f, 1, 1));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.8f, 0.88f, 1, 1));
        ImGui::PushStyleColor(ImGuiCol_CheckMark, black);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.86f, 0.86f, 0.86f, 1));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.9f, 0.95f, 1, 1));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.88f, 1, 1));
        ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.5f, 0.5f, 0.5f, 1));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
        ImGui::SetCursorPos(ImVec2(kInspectorMargin, 32));
        ImGui::TextUnformatted(panel.list.caption.c_str());
        // Checkbox and Copy button share the caption's row, flush right.
        const float copyWidth = ImGui::CalcTextSize("Copy").x + 8;
        const float followWidth = 16 + 4 + ImGui::CalcTextSize("Follow").x;
        // Placed from the right edge inwards: the button ends at the margin plus inner, and the
        // checkbox ends 6 pixels before the button. The 8 in copyWidth is the horizontal frame
        // padding of 4 on both sides.
        ImGui::SetCursorPos(ImVec2(kInspectorMargin + inner - copyWidth - 6 - followWidth, 30));
        ImGui::Checkbox("Follow", &panel.followCharacter);
        ImGui::SetCursorPos(ImVec2(kInspectorMargin + inner - copyWidth, 30));
        if (ImGui::Button("Copy")) {
            ImGui::SetClipboardText(inspectorText(panel).c_str());
            showMessage("Animation list copied");
        }
        ImGui::PopStyleVar();
        // Must equal the number of colours pushed since the slider, Text to Border. They go before
        // the list starts, which has its own text colour.
        ImGui::PopStyleColor(9);

        ImGui::SetCursorPos(ImVec2(kInspectorMargin, 48));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, nearBlack);
        ImGui::PushStyleColor(ImGuiCol_Text, listText);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0)); // rows packed tight
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 0));
        if (ImGui::BeginChild("##lines", ImVec2(inner, height - 48 - kInspectorMargin), false,
                              ImGuiWindowFlags_HorizontalScrollbar)) {
            // The scroll calls act on the current window, so they have to stand inside the child.
            // The request is cleared only here, and thus waits if the child is not drawn.
            if (panel.scrollToTop) {
                ImGui::SetScrollX(0);
                ImGui::SetScrollY(0);
                panel.scrollToTop = false;
            }
            // The clipper submits just the rows in view. It works from one row height, so the rows
            // must all stay equally tall.
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(panel.list.lines.size()));
            while (clipper.Step())
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                    // Two lines with the same text would otherwise share one ImGui ID.
                    ImGui::PushID(i);
                    if (ImGui::Selectable(panel.list.lines[static_cast<size_t>(i)].c_str(),
                                          panel.selectedLine == i))
                        panel.selectedLine = i;
                    ImGui::PopID();
                }
            panel.scrollX = ImGui::GetScrollX();
            panel.scrollY = ImGui::GetScrollY();
        }
        // EndChild is due whatever BeginChild returned, unlike EndTable or EndTabItem.
        ImGui::EndChild();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(2);
    }
    // Read after EndChild and before End, while this window is the current one again.
    panel.rect = currentWindowRect();
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}
} // namespace

// If the guard cannot be had, the old bound stays. A table of 120 animations gives 119, an empty
// one gives -1, which buildWindow raises to 0 for the slider.
void readInspectorRange(InspectorPanel &panel, Level &level) {
    LevelReadGuard tables(level);
    if (tables) panel.lastAnimation = level.animations.count() - 1;
}

void toggleInspectorPanel(InspectorPanel &panel, Level &level) {
    panel.visible = !panel.visible;
    if (!panel.visible) return;
    readInspectorRange(panel, level);
    panel.followCharacter = true;
    panel.listedAnimation = INT_MIN; // the text may be from another level
}

void listInspectedAnimation(InspectorPanel &panel, const Level &level) {
    fillAnimationInspector(level, panel.shownAnimation, panel.list);
    panel.listedAnimation = panel.shownAnimation;
    // The row number belonged to the previous list and would highlight an unrelated line in the
    // new one.
    panel.selectedLine = -1;
    panel.scrollToTop = true;
}

std::string inspectorText(const InspectorPanel &panel) {
    // The last line ends with a newline as well: caption "A" with lines "b" and "c" gives
    // "A\nb\nc\n".
    std::string text = panel.list.caption + "\n";
    for (const std::string &line : panel.list.lines)
        text += line + "\n";
    return text;
}

bool buildInspectorPanel(InspectorPanel &panel, Level &level) {
    panel.rect.shown = false;
    if (panel.visible) {
        // Without the guard (a load holds the tables) the window keeps its current text.
        LevelReadGuard tables(level);
        // Runs before the window is built, so slider and list show the character's animation in
        // this same frame. With no character, or a negative animation, the last shown index stays.
        if (tables && panel.followCharacter) {
            const int32_t character = findItemIndex(level, 0);
            if (character >= 0 && level.items[character].currentAnimation >= 0)
                panel.shownAnimation = level.items[character].currentAnimation;
        }
        buildWindow(panel, tables ? &level : nullptr);
    }
    // Gathered after the window, so that a click, pick or scroll handled in this frame already
    // counts as a change.
    InspectorPanel::Look look;
    look.visible = panel.visible, look.follow = panel.followCharacter;
    look.animation = panel.shownAnimation, look.last = panel.lastAnimation;
    look.listed = panel.listedAnimation, look.selected = panel.selectedLine;
    look.scrollX = panel.scrollX, look.scrollY = panel.scrollY;
    return lookChanged(panel.lastLook, look);
}
