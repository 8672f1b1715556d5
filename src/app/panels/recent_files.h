// The last ten levels opened, newest first, kept in $XDG_CONFIG_HOME/vantolex/recent (else
// ~/.config/vantolex/recent), one absolute path a line under a first line that names the format.
#pragma once

#include <string>
#include <vector>

constexpr int kRecentFilesMax = 10;

// What makes two entries one file: the plain file or archive resolved by the system when it
// exists (else written without "." components and doubled slashes), and an archive member as
// the archive lookup compares names (any case, '/' or '\' between folders).
std::string recentFileKey(const std::string &path);
// Reads the text of a recent-files file: paths in order, duplicates (by recentFileKey) and blank
// or broken lines dropped, at most ten. A text without the header line is not ours: nothing comes
// back.
std::vector<std::string> parseRecentFiles(const std::string &text);
std::string formatRecentFiles(const std::vector<std::string> &paths);
// `path` goes to the front; an earlier entry for the same file goes (whatever its spelling), and
// the list keeps at most ten.
void addRecentFile(std::vector<std::string> &paths, const std::string &path);

// Where the list lives; empty when neither XDG_CONFIG_HOME (absolute) nor HOME is set.
std::string recentFilesPath();
std::vector<std::string> loadRecentFiles(const std::string &file);
// Written to a temporary file beside it and renamed over it, so a crash never leaves half a
// list. False when it could not be written.
bool saveRecentFiles(const std::string &file, const std::vector<std::string> &paths);

// A path as the user gave it, made absolute against the working directory (the archive part
// of "archive|member" only).
std::string absoluteLevelPath(const std::string &path);
