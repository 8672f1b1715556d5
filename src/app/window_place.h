// Where the window was: its size and place on the desktop and whether it filled the screen or
// was maximised, kept between runs in $XDG_CONFIG_HOME/vantolex/window.
#pragma once

#include <string>

struct WindowPlace {
    int left = 0, top = 0;          // desktop pixels of the window's top-left corner
    int width = 1280, height = 745; // client size, title bar included
    bool maximised = false;
    bool fullScreen = false;
};

// Client sizes the window can take (anything smaller leaves no room for the view).
constexpr int kMinimumWindowWidth = 320, kMinimumWindowHeight = 200;
// Anything larger than this is not a screen we know of.
constexpr int kMaximumWindowSize = 16384;

// "left 100\ntop 50\nwidth 1280\nheight 745\nmaximised 0\nfull-screen 0\n".
std::string formatWindowPlace(const WindowPlace &place);
// The place a file holds. False (and `place` untouched) unless it names all six values, each a
// whole number in range: a size from the minimum to kMaximumWindowSize, a place within
// kMaximumWindowSize of the origin, the flags 0 or 1. Lines it does not know are skipped.
bool parseWindowPlace(const std::string &text, WindowPlace &place);

std::string windowPlacePath();
// The remembered place, read as any file kept for the user is (a small regular text file);
// false when there is none worth using.
bool loadWindowPlace(WindowPlace &place);
// Written through a temporary file, so a crash never leaves half of one.
bool saveWindowPlace(const WindowPlace &place);
