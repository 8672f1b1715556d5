// What every panel keeps of the frame it last built: where its window was, for the pointer's hit
// tests, and what it showed, so that a change makes the redraw gate draw the next frames; and the
// rule that keeps a panel inside the main window.
#pragma once

// A panel's window in client pixels, as drawn in the last frame.
struct PanelRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = false; // false: the panel was not built in the last frame
    bool contains(int x, int y) const {
        return shown && x >= left && x < left + width && y >= top && y < top + height;
    }
};

// The rectangle of the Dear ImGui window being built (between its Begin and End).
PanelRect currentWindowRect();

// Before the Begin of the window `name`: a window that the main window's size (made smaller, say)
// leaves partly outside is moved back in, and made smaller where it cannot fit, keeping at least
// `minimum` pixels each way.
void keepNextWindowInside(const char *name, float minimumWidth, float minimumHeight);

// True when `now` differs from what the panel showed in the last frame; `now` becomes the last.
template <typename Look> bool lookChanged(Look &last, const Look &now) {
    const bool changed = !(now == last);
    last = now;
    return changed;
}
