// Trimming the panels' settings before Dear ImGui reads them.
#include "app/panels/panel_settings.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace {
struct Section {
    // Views into the ini text passed by the caller, so sections are usable only while that string
    // lives.
    std::string_view header;
    size_t bodyBegin, bodyEnd; // the lines after the header, up to the next one
};

bool isHeader(std::string_view line) {
    if (line.size() < 4 || line.front() != '[' || line.back() != ']') return false;
    const size_t middle = line.find("][");
    // Neither name may be empty: "[A][B]" passes with middle 2 and 4 < 5, "[A][]" fails on 4 < 4.
    return middle != std::string_view::npos && middle > 1 && middle + 2 < line.size() - 1;
}

std::string_view trimmedLine(std::string_view line) {
    // With CRLF line ends the '\r' would hide the closing bracket from isHeader; body lines are
    // copied untrimmed.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}
} // namespace

std::string trimmedPanelSettings(const std::string &ini) {
    const std::string_view text(ini);
    std::vector<Section> sections;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmedLine(text.substr(at, end - at));
        if (isHeader(line))
            sections.push_back({line, end + 1, end + 1});
        else if (!sections.empty())
            sections.back().bodyEnd = end;
        at = end + 1;
    }
    // From the end: the last of each header stays, up to the cap.
    std::unordered_set<std::string_view> seen;
    // The pointers hold because sections no longer grows.
    std::vector<const Section *> kept;
    // For sections A, B, A this keeps the last A, then B; the repeated header uses no room under
    // the cap.
    for (auto it = sections.rbegin(); it != sections.rend() && (int)kept.size() < kMaxPanelSettingsSections;
         ++it)
        if (seen.insert(it->header).second) kept.push_back(&*it);
    std::string out;
    // Reversed again into file order: B, then A.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const Section &section = **it;
        out.append(section.header).append("\n");
        // A header ending the text without a line feed has bodyBegin past the end, where substr
        // would throw.
        if (section.bodyEnd > section.bodyBegin)
            out.append(text.substr(section.bodyBegin, section.bodyEnd - section.bodyBegin)).append("\n");
        out.append("\n");
    }
    return out;
}
