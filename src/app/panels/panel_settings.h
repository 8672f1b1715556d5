// The panels' settings file (Dear ImGui's ini format: "[Type][Name]" sections of "key=value"
// lines) as read for the user: whatever a file holds, what reaches Dear ImGui is small. Its own
// loader finds each section by a linear search, so a file of many sections would cost time in
// the square of their number.
#pragma once

#include <string>

// More sections than the panels ever write (a handful of windows and tables).
constexpr int kMaxPanelSettingsSections = 64;

// The last of each section (later ones win, as they would in Dear ImGui), in the order of their
// last appearance, at most kMaxPanelSettingsSections of them; lines before the first section and
// lines that are not "[Type][Name]" headers in section position are dropped. Linear in the size.
std::string trimmedPanelSettings(const std::string &ini);
