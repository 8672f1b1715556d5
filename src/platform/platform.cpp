// SDL2 implementation of the platform layer.
#include "platform/platform.h"

#include "base/key_codes.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Wraps SDL2 windows, GL contexts, input and message boxes behind functions that name no SDL type.
// platformInit brings up the video subsystem and hooks a watch on the event queue; a window is
// then created hidden, given its GL context by createGlContext and shown in separate steps, and
// destroyed before platformQuit. Input takes two routes out of the same SDL queue:
// pollPlatformEvent translates one event at a time, while readKeyboard takes a snapshot and merges
// in the key changes the watch has latched since the previous one. Both name keys through
// virtualKeyOf, so events and snapshots agree on the codes.
struct PlatformWindow {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Cursor *cursors[16] = {}; // the pointer's looks, made at their first use
    int cursorShown = -1;
};

static bool g_videoUp = false;
// Indexed by virtual-key code: latchKeyPresses sets entries to 0x80, and readKeyboard merges and
// then clears them.
static uint8_t g_latchedKeys[256];

static int SDLCALL latchKeyPresses(void *, SDL_Event *event);
static MessageBoxHook g_messageBoxHook = nullptr;

// Does nothing when video is already up. On failure g_videoUp stays false and `error` holds the
// reason, so the caller may try again.
bool platformInit(std::string &error) {
    if (g_videoUp) return true;
    // An empty variable counts as unset, so DISPLAY= is treated like no DISPLAY at all.
    auto unset = [](const char *name) {
        const char *v = std::getenv(name);
        return v == nullptr || *v == '\0';
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        error = "no display found: DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    // Hints have to be set before the window is created. With "0", SDL does not ask the X11
    // compositor to step aside for the window.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Without a Wayland session only X11 is worth trying (and the Wayland probe would only
    // complain on stderr). SDL would otherwise fall back to an invisible off-screen driver; a
    // viewer nobody can see is no use unless that driver was asked for by name. A busy X
    // server sometimes refuses the first connection, so the display gets a few more tries.
    bool driverAsked = !unset("SDL_VIDEODRIVER");
    if (!driverAsked) SDL_SetHint(SDL_HINT_VIDEODRIVER, unset("WAYLAND_DISPLAY") ? "x11" : "wayland,x11");
    // Up to five attempts with waits of 200, 400, 600 and 800 ms between them, so a display that
    // stays unreachable costs two seconds of waiting before the failure is reported. A driver
    // asked for by name gets one attempt only.
    for (int attempt = 1;; ++attempt) {
        bool up = SDL_Init(SDL_INIT_VIDEO) == 0;
        const char *driver = up ? SDL_GetCurrentVideoDriver() : nullptr;
        bool invisible =
            driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        if (up && (!invisible || driverAsked)) break;
        // Copied into a string before SDL_Quit and the later SDL calls, which may change SDL's own
        // error text.
        std::string reason = up ? "no visible video driver" : SDL_GetError();
        // SDL came up on an invisible driver: it is shut down again so that the next attempt
        // chooses a driver afresh.
        if (up) SDL_Quit();
        if (attempt == 5 || driverAsked) {
            const char *display = std::getenv("DISPLAY");
            error = display && *display
                        ? std::string("cannot connect to the display ") + display + ": " + reason
                        : reason;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // A watch sees events as they enter the queue, whether or not they are ever polled, so key
    // changes are latched no matter which function pumps the events.
    SDL_AddEventWatch(latchKeyPresses, nullptr);
    g_videoUp = true;
    return true;
}

void platformQuit() {
    if (!g_videoUp) return;
    SDL_DelEventWatch(latchKeyPresses, nullptr);
    SDL_Quit();
    g_videoUp = false;
}

bool platformHasDisplay() { return g_videoUp; }

void setPlatformWindowTitle(PlatformWindow *window, const char *title) {
    if (window && window->window) SDL_SetWindowTitle(window->window, title);
}

// Returns null on failure. The caller owns the result and gives it back to destroyPlatformWindow;
// it has no GL context until createGlContext is called.
PlatformWindow *createPlatformWindow(int width, int height, const char *title) {
    // SDL reads these attributes when it creates the window and later the context, so they must be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window *w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                         SDL_WINDOW_HIDDEN);
    if (!w) {
        std::fprintf(stderr, "vantolex: cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    auto *pw = new PlatformWindow;
    pw->window = w;
    return pw;
}

// The context goes first because releasing it still needs the SDL window. Must run before
// platformQuit, since SDL_Quit destroys the remaining windows itself and would leave this pointer
// dangling.
void destroyPlatformWindow(PlatformWindow *window) {
    if (!window) return;
    releaseGlContext(window);
    for (SDL_Cursor *cursor : window->cursors)
        if (cursor) SDL_FreeCursor(cursor);
    SDL_DestroyWindow(window->window);
    delete window;
}

void showPlatformWindow(PlatformWindow *window) {
    SDL_ShowWindow(window->window);
    SDL_RaiseWindow(window->window);
}

// Can be called repeatedly: an existing context is kept and only made current again. If making it
// current fails, the window still owns the context and a later call tries the same one.
bool createGlContext(PlatformWindow *window) {
    if (!window) return false;
    if (!window->context) window->context = SDL_GL_CreateContext(window->window);
    if (!window->context) {
        std::fprintf(stderr, "vantolex: cannot create a GL context: %s\n", SDL_GetError());
        return false;
    }
    return SDL_GL_MakeCurrent(window->window, window->context) == 0;
}

// Detaches the context from the thread before deleting it. Clearing the pointer makes a second
// call harmless and lets createGlContext build a new one.
void releaseGlContext(PlatformWindow *window) {
    if (!window || !window->context) return;
    SDL_GL_MakeCurrent(window->window, nullptr);
    SDL_GL_DeleteContext(window->context);
    window->context = nullptr;
}

void swapPlatformWindow(PlatformWindow *window) { SDL_GL_SwapWindow(window->window); }

bool setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

// The WGL swap-interval extension has no GLX twin under that name; SDL serves it.
static int swapIntervalThroughSdl(int interval) { return SDL_GL_SetSwapInterval(interval) == 0 ? 1 : 0; }

void *glEntryPoint(const char *name) {
    // Compared before anything else, so the swap-interval name served below can be hidden too.
    const char *hidden = std::getenv("VX_HIDE_GL_ENTRY");
    if (hidden && std::strcmp(hidden, name) == 0) return nullptr;
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return reinterpret_cast<void *>(&swapIntervalThroughSdl);
    return SDL_GL_GetProcAddress(name);
}

void *nativeWindow(PlatformWindow *window) { return window ? window->window : nullptr; }
void *nativeGlContext(PlatformWindow *window) { return window ? window->context : nullptr; }

// The window must not be null here or in the size functions below; screenArea does accept null.
void windowPosition(PlatformWindow *window, int &x, int &y) { SDL_GetWindowPosition(window->window, &x, &y); }
void setWindowPosition(PlatformWindow *window, int x, int y) { SDL_SetWindowPosition(window->window, x, y); }
void windowClientSize(PlatformWindow *window, int &width, int &height) {
    SDL_GetWindowSize(window->window, &width, &height);
}
void setWindowClientSize(PlatformWindow *window, int width, int height) {
    SDL_SetWindowSize(window->window, width, height);
}
void screenArea(PlatformWindow *window, bool usable, int &x, int &y, int &width, int &height) {
    // Without a window the first display is used, and likewise when SDL cannot tell the window's
    // display and returns a negative index.
    int display = window ? SDL_GetWindowDisplayIndex(window->window) : 0;
    SDL_Rect r{0, 0, 0, 0};
    const int got = usable ? SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r)
                           : SDL_GetDisplayBounds(display < 0 ? 0 : display, &r);
    // When SDL reports no bounds or empty ones, a fixed area at the origin stands in, so the
    // caller always gets a positive size.
    if (got != 0 || r.w <= 0 || r.h <= 0) r = {0, 0, 1280, 745};
    x = r.x, y = r.y, width = r.w, height = r.h;
}

bool rectangleOnScreen(int x, int y, int width, int height, int margin) {
    // Each screen is tested by itself; parts showing on two screens are not added up. A screen
    // whose bounds cannot be read is skipped.
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(d, &r) != 0) continue;
        // The length of the shared span, negative when the two lie apart. With x = -150, width =
        // 200 and a screen from 0 to 1920 it is min(50, 1920) - max(-150, 0) = 50, which is enough
        // for a margin of 40.
        const int across = std::min(x + width, r.x + r.w) - std::max(x, r.x);
        const int down = std::min(y + height, r.y + r.h) - std::max(y, r.y);
        if (across >= std::min(margin, width) && down >= std::min(margin, height)) return true;
    }
    return false;
}

void setWindowMinimumSize(PlatformWindow *window, int width, int height) {
    SDL_SetWindowMinimumSize(window->window, width, height);
}

void setPointerShape(PlatformWindow *window, int edges) {
    // Keeps the value a valid index into the 16 cursor slots. It also never equals the initial
    // cursorShown of -1, so the first call always sets a cursor.
    edges &= 15;
    if (edges == window->cursorShown) return;
    const bool across = edges & 3, down = edges & 12;
    // Left + top is 1 + 4 = 5 and right + bottom is 2 + 8 = 10. Left + bottom, 9, contains neither
    // pair and so gets the rising diagonal.
    const bool falling = (edges & 5) == 5 || (edges & 10) == 10; // top left or bottom right
    const SDL_SystemCursor shape = !across && !down ? SDL_SYSTEM_CURSOR_ARROW
                                   : across && down
                                       ? (falling ? SDL_SYSTEM_CURSOR_SIZENWSE : SDL_SYSTEM_CURSOR_SIZENESW)
                                   : across ? SDL_SYSTEM_CURSOR_SIZEWE
                                            : SDL_SYSTEM_CURSOR_SIZENS;
    // A reference into the window's slot, so a cursor made here is kept for later calls and freed
    // by destroyPlatformWindow.
    SDL_Cursor *&cursor = window->cursors[edges];
    if (!cursor) cursor = SDL_CreateSystemCursor(shape);
    if (cursor) SDL_SetCursor(cursor);
    // Recorded even when no cursor could be made, so creation is not attempted again until the
    // edges change.
    window->cursorShown = edges;
}

void capturePointer(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

uint64_t performanceCounter() { return SDL_GetPerformanceCounter(); }
uint64_t performanceFrequency() { return SDL_GetPerformanceFrequency(); }

// SDL scancode -> Windows virtual-key code, by key position (US layout), which is what the
// bindings mean: VK_OEM_3 is the key left of 1 whatever it is labelled.
static int virtualKeyOf(SDL_Scancode sc) {
    // Windows gives letters and digits their ASCII codes, and SDL numbers the letters in order, so
    // an offset is enough: the third letter key gives 'A' + 2 = 'C'.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    // SDL places 0 after 9, on the main row and on the keypad alike, so neither zero fits the
    // ranges starting at 1.
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    // 0 means the key has no mapping. The keyboard tables skip it, but pollPlatformEvent passes it
    // on as event.key.
    default: return 0;
    }
}

static int SDLCALL latchKeyPresses(void *, SDL_Event *event) {
    // A key counts as down in a snapshot when it was down at any moment since the previous one:
    // a release latches too, so a modifier let go just before its partner key still counts.
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
        int vk = virtualKeyOf(event->key.keysym.scancode);
        if (vk > 0 && vk < 256) g_latchedKeys[vk] = 0x80;
    }
    // SDL ignores the result of an event watch; the event stays in the queue for
    // pollPlatformEvent.
    return 0;
}

// Each call consumes the latched changes, so a second caller in the same frame would miss quick
// taps. For a key pressed and released since the last call, `now` has 0 and `latched` 0x80.
void readKeyboard(uint8_t latched[256], uint8_t now[256]) {
    // Pumping refreshes SDL's key state and runs the watch, so both sources are current before
    // they are merged.
    SDL_PumpEvents();
    int count = 0;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    std::memset(now, 0, 256);
    for (int sc = 0; sc < count; ++sc) {
        // Entries are only ever set, never cleared, in this loop: two keys can share a code, as
        // Return and keypad Enter do, and the one that is up must not erase the one that is down.
        if (!state[sc]) continue;
        int vk = virtualKeyOf(static_cast<SDL_Scancode>(sc));
        if (vk > 0 && vk < 256) now[vk] = 0x80;
    }
    for (int k = 0; k < 256; ++k)
        latched[k] = now[k] | g_latchedKeys[k];
    std::memset(g_latchedKeys, 0, sizeof g_latchedKeys);
    // Windows reports the side-neutral modifier codes too.
    for (uint8_t *table : {latched, now}) {
        // Done after the merge so that a latched left or right modifier also sets the neutral
        // code; virtualKeyOf itself yields only the sided ones.
        if (table[VK_LSHIFT] | table[VK_RSHIFT]) table[VK_SHIFT] = 0x80;
        if (table[VK_LCONTROL] | table[VK_RCONTROL]) table[VK_CONTROL] = 0x80;
        if (table[VK_LMENU] | table[VK_RMENU]) table[VK_MENU] = 0x80;
    }
}

void setMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = hook; }

void showMessageBox(const char *title, const char *text) {
    // Written and flushed before the hook or the box runs, because the box blocks until it is
    // dismissed.
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
    if (g_messageBoxHook) {
        g_messageBoxHook(title, text);
        return;
    }
    // Without video the text on stderr is all there is. A hook, when set, is called whether or not
    // video is up.
    if (g_videoUp) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

// Translates SDL's button mask to the bits of PlatformEvent::buttons: left and right held together
// give 1 | 4 = 5.
static int buttonsOf(Uint32 mask) {
    return ((mask & SDL_BUTTON_LMASK) ? 1 : 0) | ((mask & SDL_BUTTON_MMASK) ? 2 : 0) |
           ((mask & SDL_BUTTON_RMASK) ? 4 : 0);
}

void waitForPlatformEvent(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

bool pollPlatformEvent(PlatformEvent &event) {
    static SDL_Event e; // handed out through event.native until the next poll
    if (!SDL_PollEvent(&e)) return false;
    // Resets every field, so nothing from the caller's previous event, such as a dropped path,
    // carries over.
    event = PlatformEvent{};
    event.native = &e;
    switch (e.type) {
    // Closing the last window can produce both a window close event and SDL_QUIT, so the caller
    // may see Close twice.
    case SDL_QUIT: event.kind = PlatformEvent::Close; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            event.kind = PlatformEvent::Close;
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            event.kind = PlatformEvent::Resized;
        else
            event.kind = PlatformEvent::Window;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.kind = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::MouseDown : PlatformEvent::MouseUp;
        event.x = e.button.x;
        event.y = e.button.y;
        // SDL numbers middle 2 and right 3 as well, but the extra side buttons become 0 here.
        event.button = e.button.button == SDL_BUTTON_LEFT     ? 1
                       : e.button.button == SDL_BUTTON_RIGHT  ? 3
                       : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                              : 0;
        event.clicks = e.button.clicks;
        // The event names only the button that changed, so the held ones are asked for separately.
        // They are the state at the time of this call, which can be later than the event.
        event.buttons = buttonsOf(SDL_GetMouseState(nullptr, nullptr));
        break;
    case SDL_MOUSEMOTION:
        event.kind = PlatformEvent::MouseMove;
        event.x = e.motion.x;
        event.y = e.motion.y;
        event.buttons = buttonsOf(e.motion.state);
        break;
    case SDL_MOUSEWHEEL:
        event.kind = PlatformEvent::Wheel;
        // With a flipped ("natural") scroll direction SDL reports the opposite sign; negating it
        // keeps positive as away from the user.
        event.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // The pointer position is taken from the current mouse state, not from the wheel event.
        SDL_GetMouseState(&event.x, &event.y);
        break;
    case SDL_KEYDOWN:
        // Auto-repeat of a held key also arrives as KeyDown; the repeat flag is reachable only
        // through event.native.
        event.kind = PlatformEvent::KeyDown;
        event.key = virtualKeyOf(e.key.keysym.scancode);
        break;
    case SDL_KEYUP:
        event.kind = PlatformEvent::KeyUp;
        event.key = virtualKeyOf(e.key.keysym.scancode);
        break;
    case SDL_DROPFILE:
        event.kind = PlatformEvent::DropFile;
        if (e.drop.file) {
            // The path is copied before SDL's string is freed. The pointer is then cleared because
            // event.native still exposes this SDL event and must not show freed memory.
            event.path = e.drop.file;
            SDL_free(e.drop.file);
            e.drop.file = nullptr;
        }
        break;
    case SDL_DROPTEXT: // dragged text is no level; SDL hands it over to be freed all the same
        event.kind = PlatformEvent::Other;
        SDL_free(e.drop.file);
        e.drop.file = nullptr;
        break;
    default: event.kind = PlatformEvent::Other; break;
    }
    return true;
}
