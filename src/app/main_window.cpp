// MainWindow: window, title bar, drag, close label, resize, full screen and event dispatch.
#include "app/main_window.h"

#include "app/globals.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/panels/file_browser.h"
#include "app/panels/inspector_panel.h"
#include "app/panels/panels.h"
#include "app/shell_settings.h"
#include "app/title_bar.h"
#include "app/title_strip.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "platform/platform.h"
#include "sim/edit_history.h"

#include <algorithm>
#include <cstdlib>
#include <string>

MainWindow *gMainWindow = nullptr;

namespace {
constexpr int kStartWidth = 1280, kStartHeight = 745; // a 1280 x 720 view below the title bar
constexpr int kGrip = 5;                              // pixels along each edge that resize the window
constexpr int kCornerGrip = 16;                       // and in the corners, both ways

// Drop target: each dropped file overwrites the queued path, so the last one wins. The path is
// kept whole (no 4096-byte cut), and an empty one would only cancel the pending load: skipped.
void FormDropFile(const std::string &path) {
    if (!path.empty()) queueLevel(path.c_str());
}
} // namespace

MainWindow *createMainWindow(Engine &engine, Level &level) {
    // Making the window loads the GL driver, which takes a while: the font is made meanwhile.
    prepareEngine(engine);
    PlatformWindow *window = createPlatformWindow(kStartWidth, kStartHeight, "Vantolex");
    if (!window) return nullptr;
    setWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
    auto *mainWindow = new MainWindow;
    mainWindow->window = window;
    mainWindow->engine = &engine;
    mainWindow->level = &level;
    mainWindow->titleBar = new TitleBar;
    onWindowCreate(*mainWindow);
    return mainWindow;
}

void destroyMainWindow(MainWindow *mainWindow) {
    if (!mainWindow) return;
    delete mainWindow->titleBar;
    destroyPlatformWindow(mainWindow->window);
    delete mainWindow;
}

// Floating-point exception masking and working-set limits are Windows requests; Linux masks the
// exceptions by default and has no working-set call.
void onWindowCreate(MainWindow &mainWindow) {
    mainWindow.titleBarVisible = true;
    mainWindow.dragging = false;
}

void clientSize(MainWindow &mainWindow, int &width, int &height) {
    windowClientSize(mainWindow.window, width, height);
}

void setClientSize(MainWindow &mainWindow, int width, int height) {
    setWindowClientSize(mainWindow.window, width, height);
}

void onWindowResize(MainWindow &mainWindow) {
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    int bar = mainWindow.titleBarVisible ? mainWindow.titleBarHeight : 0;
    if (height - bar < 1) height = bar + 1;
    if (width < 1) width = 1;
    if (mainWindow.engine)
        setViewport(*mainWindow.engine, static_cast<uint32_t>(width), static_cast<uint32_t>(height - bar));
}

void onWindowClose(MainWindow &mainWindow) { mainWindow.frameLoopRunning = 0; }

void requestClose(MainWindow &mainWindow) {
    if (mainWindow.level)
        if (const char *hold = holdForUnsavedEdits(*mainWindow.level, true)) {
            showMessage(hold);
            return;
        }
    onWindowClose(mainWindow);
}

void onViewDoubleClick(MainWindow &mainWindow) {
    mainWindow.panels.post.visible = !mainWindow.panels.post.visible;
    if (mainWindow.level) readInspectorRange(mainWindow.panels.inspector, *mainWindow.level);
}

namespace {
void placeWindow(MainWindow &mainWindow, int left, int top, int width, int height) {
    setWindowPosition(mainWindow.window, left, top);
    setClientSize(mainWindow, width, height);
}

// The window as it stands, before it is maximised or fills the screen.
void rememberNormalPlace(MainWindow &mainWindow) {
    WindowPlace &p = mainWindow.normalPlace;
    windowPosition(mainWindow.window, p.left, p.top);
    clientSize(mainWindow, p.width, p.height);
}

void fillArea(MainWindow &mainWindow, bool usable) {
    int x = 0, y = 0, width = 0, height = 0;
    screenArea(mainWindow.window, usable, x, y, width, height);
    placeWindow(mainWindow, x, y, width, height);
}

void restoreNormalPlace(MainWindow &mainWindow) {
    const WindowPlace &p = mainWindow.normalPlace;
    placeWindow(mainWindow, p.left, p.top, p.width, p.height);
}
} // namespace

// The window's own state decides, not its width (a window may now have any width, the width of
// the screen too): Alt+Enter always brings back the window it left.
void toggleFullScreen(MainWindow &mainWindow) {
    if (!mainWindow.fullScreen) {
        if (!mainWindow.maximised) rememberNormalPlace(mainWindow);
        mainWindow.fullScreen = true;
        mainWindow.titleBarVisible = false;
        fillArea(mainWindow, false);
    } else {
        mainWindow.fullScreen = false;
        mainWindow.titleBarVisible = true;
        if (mainWindow.maximised)
            fillArea(mainWindow, true);
        else
            restoreNormalPlace(mainWindow);
    }
    onWindowResize(mainWindow);
}

void toggleMaximised(MainWindow &mainWindow) {
    if (mainWindow.fullScreen) return; // the screen is already filled
    if (!mainWindow.maximised) {
        rememberNormalPlace(mainWindow);
        mainWindow.maximised = true;
        fillArea(mainWindow, true);
    } else {
        mainWindow.maximised = false;
        restoreNormalPlace(mainWindow);
    }
    onWindowResize(mainWindow);
}

WindowPlace currentWindowPlace(MainWindow &mainWindow) {
    WindowPlace place = mainWindow.normalPlace;
    if (!mainWindow.maximised && !mainWindow.fullScreen) {
        windowPosition(mainWindow.window, place.left, place.top);
        clientSize(mainWindow, place.width, place.height);
    }
    place.maximised = mainWindow.maximised;
    place.fullScreen = mainWindow.fullScreen;
    return place;
}

void applyWindowPlace(MainWindow &mainWindow, const WindowPlace &place) {
    int x = 0, y = 0, width = 0, height = 0;
    screenArea(mainWindow.window, true, x, y, width, height);
    WindowPlace p = place;
    // A screen that went away, or grew smaller: the window comes back whole and where it is seen.
    p.width = std::min(p.width, std::max(kMinimumWindowWidth, width));
    p.height = std::min(p.height, std::max(kMinimumWindowHeight, height));
    if (!rectangleOnScreen(p.left, p.top, p.width, mainWindow.titleBarHeight, 48))
        p.left = x + (width - p.width) / 2, p.top = y + (height - p.height) / 2;
    mainWindow.normalPlace = p;
    placeWindow(mainWindow, p.left, p.top, p.width, p.height);
    mainWindow.maximised = mainWindow.fullScreen = false;
    if (p.maximised) toggleMaximised(mainWindow);
    if (p.fullScreen) toggleFullScreen(mainWindow);
    onWindowResize(mainWindow);
}

int resizeEdgesAt(MainWindow &mainWindow, int x, int y) {
    if (mainWindow.maximised || mainWindow.fullScreen) return 0;
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    auto near = [](int v, int edge, int grip) { return v >= edge - grip && v < edge + grip; };
    int edges = 0;
    if (near(x, 0, kGrip)) edges |= 1;
    if (near(x, width - 1, kGrip)) edges |= 2;
    if (near(y, 0, kGrip)) edges |= 4;
    if (near(y, height - 1, kGrip)) edges |= 8;
    // The corners are larger, so that both ways are easy to catch.
    const bool left = x < kCornerGrip, right = x >= width - kCornerGrip;
    const bool top = y < kCornerGrip, bottom = y >= height - kCornerGrip;
    if (edges != 0 && (left || right) && (top || bottom)) edges = (left ? 1 : 2) | (top ? 4 : 8);
    return edges;
}

void maximiseBoxRect(MainWindow &mainWindow, int &left, int &top, int &width, int &height) {
    int closeLeft = 0, closeTop = 0, closeWidth = 0, closeHeight = 0;
    closeLabelRect(mainWindow, closeLeft, closeTop, closeWidth, closeHeight);
    width = height = 12;
    left = closeLeft - 12 - width;
    top = (mainWindow.titleBarHeight - height) / 2;
}

void closeLabelRect(MainWindow &mainWindow, int &left, int &top, int &width, int &height) {
    int clientWidth = 0, clientHeight = 0;
    clientSize(mainWindow, clientWidth, clientHeight);
    width = 8, height = 16; // without a bar to measure by
    if (mainWindow.titleBar && mainWindow.titleBar->ready) {
        width = mainWindow.titleBar->close.width;
        height = mainWindow.titleBar->close.height;
    } else if (mainWindow.titleBar) {
        measureCaption(*mainWindow.titleBar, "X", width, height);
    }
    // Anchored to the right edge: follows the title bar's width.
    left = clientWidth - (width + 8);
    top = 4;
}

namespace {
bool onCloseLabel(MainWindow &mainWindow, int x, int y) {
    int left, top, width, height;
    closeLabelRect(mainWindow, left, top, width, height);
    return x >= left && x < left + width && y >= top && y < top + height;
}

int buttonBit(int button) {
    return button == 1 ? kLeftButtonBit : button == 2 ? kMiddleButtonBit : button == 3 ? kRightButtonBit : 0;
}

bool onTitleBar(MainWindow &mainWindow, int y) {
    return mainWindow.titleBarVisible && y >= 0 && y < mainWindow.titleBarHeight;
}

bool onMaximiseBox(MainWindow &mainWindow, int x, int y) {
    int left, top, width, height;
    maximiseBoxRect(mainWindow, left, top, width, height);
    // The box is small: the whole height of the bar over it counts.
    return x >= left - 4 && x < left + width + 4 && y >= 0 && y < mainWindow.titleBarHeight;
}

// The pointer on the desktop: the window's place plus the event's pointer in it. (The desktop
// pointer SDL reports is only queried again after raw input events, which synthetic input and
// some servers never send.)
void desktopPointer(MainWindow &mainWindow, int x, int y, int &desktopX, int &desktopY) {
    windowPosition(mainWindow.window, desktopX, desktopY);
    desktopX += x, desktopY += y;
}

void startResize(MainWindow &mainWindow, int edges, int x, int y) {
    mainWindow.resizeEdges = edges;
    desktopPointer(mainWindow, x, y, mainWindow.resizeStartX, mainWindow.resizeStartY);
    mainWindow.resizeStart = currentWindowPlace(mainWindow);
    capturePointer(true);
}

// The held edges follow the pointer's travel on the desktop since the press (the window moves
// and changes under the pointer, so its own coordinates alone would not do); the far edges stay
// where they are.
void followResize(MainWindow &mainWindow, int pointerX, int pointerY) {
    int x = 0, y = 0;
    desktopPointer(mainWindow, pointerX, pointerY, x, y);
    const WindowPlace &s = mainWindow.resizeStart;
    const int dx = x - mainWindow.resizeStartX, dy = y - mainWindow.resizeStartY;
    int left = s.left, top = s.top, width = s.width, height = s.height;
    const int edges = mainWindow.resizeEdges;
    if (edges & 2) width = std::max(kMinimumWindowWidth, s.width + dx);
    if (edges & 8) height = std::max(kMinimumWindowHeight, s.height + dy);
    if (edges & 1) width = std::max(kMinimumWindowWidth, s.width - dx), left = s.left + s.width - width;
    if (edges & 4) height = std::max(kMinimumWindowHeight, s.height - dy), top = s.top + s.height - height;
    placeWindow(mainWindow, left, top, width, height);
    onWindowResize(mainWindow);
}

void titleBarMouseDown(MainWindow &mainWindow, int x, int y) {
    mainWindow.dragOriginX = -x;
    mainWindow.dragOriginY = -y;
    mainWindow.dragging = true;
    capturePointer(true);
}

// The pointer stays on the same spot of the bar: the window follows its travel since the press.
void titleBarMouseMove(MainWindow &mainWindow, int x, int y) {
    int left = 0, top = 0;
    windowPosition(mainWindow.window, left, top);
    setWindowPosition(mainWindow.window, mainWindow.dragOriginX + x + left, mainWindow.dragOriginY + y + top);
}

} // namespace

void pumpEvents(MainWindow &mainWindow) {
    PlatformEvent e;
    while (pollPlatformEvent(e)) {
        if (e.kind != PlatformEvent::Other) ++mainWindow.eventsHandled;
        // Over a panel (or while one of its sliders is dragged) the pointer is the panel's,
        // unless the view or the title bar already holds it.
        if (panelsTakeEvent(mainWindow.panels, e) && !mainWindow.viewCapture && !mainWindow.dragging) {
            if (e.kind == PlatformEvent::MouseDown) mainWindow.heldButtons |= buttonBit(e.button);
            if (e.kind == PlatformEvent::MouseUp) mainWindow.heldButtons &= ~buttonBit(e.button);
            if (e.kind == PlatformEvent::MouseMove) mainWindow.heldButtons = e.buttons;
            continue;
        }
        switch (e.kind) {
        case PlatformEvent::Close: requestClose(mainWindow); break;
        case PlatformEvent::Resized: onWindowResize(mainWindow); break;
        case PlatformEvent::KeyDown:
            fileBrowserKey(e.key);
            onKeyDown(mainWindow, e.key);
            break;
        case PlatformEvent::DropFile: FormDropFile(e.path); break;
        // A press in the 3D view captures the pointer for the window until every button is up, as
        // a Windows program's mouse capture does: the window then sees all moves and releases, even over the
        // title bar. Without it, moves over the title bar and releases of presses made there
        // belong to the title bar.
        case PlatformEvent::MouseDown:
            mainWindow.heldButtons |= buttonBit(e.button);
            if (!mainWindow.viewCapture && e.button == 1 && resizeEdgesAt(mainWindow, e.x, e.y) != 0) {
                startResize(mainWindow, resizeEdgesAt(mainWindow, e.x, e.y), e.x, e.y);
            } else if (!mainWindow.viewCapture && onTitleBar(mainWindow, e.y)) {
                // The close label closes on any button, the maximise box maximises and a double
                // click on the bar does too; the rest of the title bar drags with the left one.
                if (onCloseLabel(mainWindow, e.x, e.y))
                    requestClose(mainWindow);
                else if (e.button == 1 && (onMaximiseBox(mainWindow, e.x, e.y) || e.clicks == 2))
                    toggleMaximised(mainWindow);
                else if (e.button == 1)
                    titleBarMouseDown(mainWindow, e.x, e.y);
            } else {
                // A click (not a drag) on the empty view's hint opens the file browser.
                if (e.button == 1)
                    mainWindow.hintPressX = e.x, mainWindow.hintPressY = e.y,
                    mainWindow.hintPressed = startHintContains(mainWindow, e.x, e.y);
                mainWindow.viewCapture = true;
                onMouseDown(mainWindow, e.button, mainWindow.heldButtons, e.x, e.y);
                if (e.button == 1 && e.clicks == 2) onViewDoubleClick(mainWindow);
            }
            break;
        case PlatformEvent::MouseMove:
            mainWindow.heldButtons = e.buttons;
            if (!mainWindow.viewCapture && !mainWindow.dragging)
                setPointerShape(mainWindow.window, mainWindow.resizeEdges != 0
                                                       ? mainWindow.resizeEdges
                                                       : resizeEdgesAt(mainWindow, e.x, e.y));
            if (mainWindow.resizeEdges != 0) {
                // A left or top edge moves the window under the pointer, and the pointer's
                // place in it lags behind that move: those edges follow at the release only.
                if (e.buttons & 1) {
                    if ((mainWindow.resizeEdges & 5) == 0) followResize(mainWindow, e.x, e.y);
                } else {
                    mainWindow.resizeEdges = 0, capturePointer(false);
                }
            } else if (mainWindow.dragging) {
                if (e.buttons & 1)
                    titleBarMouseMove(mainWindow, e.x, e.y);
                else
                    mainWindow.dragging = false, capturePointer(false);
            } else if (mainWindow.viewCapture || !onTitleBar(mainWindow, e.y)) {
                onMouseMove(mainWindow, e.buttons, e.x, e.y);
                if (mainWindow.heldButtons == 0) mainWindow.viewCapture = false;
            }
            break;
        case PlatformEvent::MouseUp:
            mainWindow.heldButtons &= ~buttonBit(e.button);
            if (mainWindow.resizeEdges != 0 && e.button == 1) {
                followResize(mainWindow, e.x, e.y);
                mainWindow.resizeEdges = 0;
                capturePointer(false);
            } else if (mainWindow.dragging && e.button == 1) {
                mainWindow.dragging = false;
                capturePointer(false);
            } else if (mainWindow.viewCapture) {
                if (e.button == 1 && mainWindow.hintPressed && std::abs(e.x - mainWindow.hintPressX) < 4 &&
                    std::abs(e.y - mainWindow.hintPressY) < 4 && startHintContains(mainWindow, e.x, e.y))
                    openFileBrowser();
                mainWindow.hintPressed = false;
                onMouseUp(mainWindow, e.button, e.x, e.y);
                if (mainWindow.heldButtons == 0) mainWindow.viewCapture = false;
            }
            break;
        case PlatformEvent::Wheel:
            // Only the vertical wheel is the window's wheel; a sideways tilt arrives with 0 notches.
            if (e.wheel != 0) onMouseWheel(mainWindow, e.wheel, e.x, e.y);
            break;
        default: break;
        }
    }
}

namespace {
// The strip for the bar as it stands: made again when the caption, the width or the boxes change.
void updateTitleStrip(MainWindow &mainWindow, TitleBar &bar, int width, int h) {
    int closeLeft, closeTop, closeWidth, closeHeight, boxLeft, boxTop, boxWidth, boxHeight;
    closeLabelRect(mainWindow, closeLeft, closeTop, closeWidth, closeHeight);
    maximiseBoxRect(mainWindow, boxLeft, boxTop, boxWidth, boxHeight);
    const std::string made = bar.caption + "\n" + std::to_string(width) + " " + std::to_string(h) + " " +
                             std::to_string(closeLeft) + " " + std::to_string(boxLeft) +
                             (mainWindow.maximised ? " maximised" : "");
    if (made == mainWindow.titleStrip.made && mainWindow.titleStrip.texture) return;
    CoverageImage title, close;
    if (bar.face && bar.face->ok()) {
        title = bar.face->render(bar.caption.c_str());
        close = bar.face->render("X");
    }
    // A label wider than its room is cut there (a long level name in a narrow window), never
    // under the boxes at the right.
    const StripCaption captions[2] = {{&close, closeLeft, closeTop, closeWidth},
                                      {&title, 4, 4, boxLeft - 12 - 4}};
    const StripBox box{boxLeft, boxTop, boxWidth, boxHeight, mainWindow.maximised};
    uploadTitleStrip(mainWindow.titleStrip, width, h, composeTitleStrip(width, h, captions, 2, box));
    mainWindow.titleStrip.made = made;
}
} // namespace

void drawTitleBar(MainWindow &mainWindow) {
    if (!mainWindow.titleBarVisible || !mainWindow.titleBar) return;
    TitleBar &bar = *mainWindow.titleBar;
    buildTitleBar(bar);
    int width = 0, height = 0;
    clientSize(mainWindow, width, height);
    const int h = mainWindow.titleBarHeight;
    updateTitleStrip(mainWindow, bar, width, h);

    // In a frame the redraw gate skips, the scissor test is on with an empty box, and the
    // strip stays inside it.
    if (copyTitleStrip(mainWindow.titleStrip, height)) return;
    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, height - h, width, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    drawTitleStrip(mainWindow.titleStrip);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (mainWindow.engine)
        glViewport(0, 0, static_cast<GLsizei>(mainWindow.engine->width),
                   static_cast<GLsizei>(mainWindow.engine->height));
}

void releaseTitleBar(MainWindow &mainWindow) {
    if (mainWindow.titleBar) forgetTitleBarLabels(*mainWindow.titleBar);
    releaseTitleStrip(mainWindow.titleStrip);
}

namespace {
// Window managers want UTF-8 titles: a byte that does not start a valid sequence (a file name in
// another encoding) is shown as U+FFFD.
std::string validUtf8(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length != 0 && i + length <= text.size() && (length == 1 || c >= 0xC2) && c <= 0xF4;
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}
} // namespace

void showLevelName(MainWindow &mainWindow, const std::string &levelName) {
    if (mainWindow.titleBar) setTitleBarLevel(*mainWindow.titleBar, levelName);
    const std::string title =
        levelName.empty() ? std::string("Vantolex") : "Vantolex - " + validUtf8(levelName);
    setPlatformWindowTitle(mainWindow.window, title.c_str());
}
