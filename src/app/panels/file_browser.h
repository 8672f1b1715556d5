// The file browser (left Ctrl + O, or a click on the empty view's hint): folders, level files,
// zip archives and their level members, a path that can be typed, and the last ten levels.
#pragma once

#include <string>

void openFileBrowser();
void closeFileBrowser();
bool fileBrowserOpen();
// A key press (virtual-key code) while the browser is open: Enter takes the typed path, Escape
// closes it.
void fileBrowserKey(int key);
// Inside the panels' Dear ImGui frame.
void buildFileBrowser();
// The browser's rectangle in client pixels, as drawn in the last frame.
bool pointerOverFileBrowser(int x, int y);
// A level came in: it goes to the front of the recent list, which is saved.
void rememberOpenedLevel(const std::string &path);
