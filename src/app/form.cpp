// TForm1: window, title bar, drag, close label, resize, full screen and event dispatch.
#include "app/form.h"

#include "app/globals.h"
#include "app/input.h"
#include "app/title_bar.h"
#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "platform/platform.h"

#include <string>

TForm1 *Form1 = nullptr;

namespace {
constexpr float kPanel1Grey = 0x5B / 255.0f; // colour 5987163
constexpr int kDesignWidth = 1266, kDesignHeight = 720;

// Drop target: each dropped file overwrites the queued path, so the last one wins. The path is
// kept whole (no 4096-byte cut), and an empty one would only cancel the pending load: skipped.
void FormDropFile(const std::string &path) {
    if (!path.empty()) queueLevel(path.c_str());
}
} // namespace

TForm1 *createForm(Engine &engine, Level &level) {
    PlatformWindow *window = createPlatformWindow(kDesignWidth, kDesignHeight, "Vantolex");
    if (!window) return nullptr;
    auto *form = new TForm1;
    form->window = window;
    form->engine = &engine;
    form->level = &level;
    form->titleBar = new TitleBar;
    FormCreate(*form);
    return form;
}

void destroyForm(TForm1 *form) {
    if (!form) return;
    delete form->titleBar;
    destroyPlatformWindow(form->window);
    delete form;
}

// Floating-point exception masking and working-set limits are Windows requests; Linux masks the
// exceptions by default and has no working-set call.
void FormCreate(TForm1 &form) {
    form.panel1Visible = true;
    form.dragging = false;
}

void clientSize(TForm1 &form, int &width, int &height) { windowClientSize(form.window, width, height); }

void setClientSize(TForm1 &form, int width, int height) { setWindowClientSize(form.window, width, height); }

void FormResize(TForm1 &form) {
    int width = 0, height = 0;
    clientSize(form, width, height);
    int bar = form.panel1Visible ? form.panel1Height : 0;
    if (height - bar < 1) height = bar + 1;
    if (width < 1) width = 1;
    if (form.engine)
        setViewport(*form.engine, static_cast<uint32_t>(width), static_cast<uint32_t>(height - bar));
}

void FormClose(TForm1 &form) { form.timer1Tag = 0; }

void FormDblClick(TForm1 &form) { form.panel2Visible = !form.panel2Visible; }

void toggleFullScreen(TForm1 &form) {
    int width = 0, height = 0;
    clientSize(form, width, height);
    // Full screen on a screen 1280 pixels wide keeps the width of a window: the hidden title bar
    // tells the two apart there, or Alt+Enter could never bring the window back.
    if (width == 1280 && form.panel1Visible) {
        form.panel1Visible = false;
        windowPosition(form.window, form.rememberedLeft, form.rememberedTop);
        int screenWidth = 0, screenHeight = 0;
        screenSize(form.window, screenWidth, screenHeight);
        setClientSize(form, screenWidth, screenHeight);
        setWindowPosition(form.window, 0, 0);
    } else {
        setClientSize(form, 1280, form.panel1Height + 720);
        setWindowPosition(form.window, form.rememberedLeft, form.rememberedTop);
        form.panel1Visible = true;
    }
    FormResize(form);
}

void closeLabelRect(TForm1 &form, int &left, int &top, int &width, int &height) {
    int clientWidth = 0, clientHeight = 0;
    clientSize(form, clientWidth, clientHeight);
    if (form.titleBar && form.titleBar->ready) {
        width = form.titleBar->close.width;
        height = form.titleBar->close.height;
    } else {
        measureCaption("X", width, height);
    }
    // Anchored to the right edge: follows the title bar's width.
    left = clientWidth - (width + 8);
    top = 4;
}

namespace {
bool onCloseLabel(TForm1 &form, int x, int y) {
    int left, top, width, height;
    closeLabelRect(form, left, top, width, height);
    return x >= left && x < left + width && y >= top && y < top + height;
}

int buttonBit(int button) {
    return button == 1 ? kLeftButtonBit : button == 2 ? kMiddleButtonBit : button == 3 ? kRightButtonBit : 0;
}

bool onTitleBar(TForm1 &form, int y) { return form.panel1Visible && y >= 0 && y < form.panel1Height; }

void titleBarMouseDown(TForm1 &form, int x, int y) {
    form.dragOriginX = -x;
    form.dragOriginY = -y;
    form.dragging = true;
    capturePointer(true);
}

// The pointer stays on the same spot of the bar: the window follows its travel since the press.
void titleBarMouseMove(TForm1 &form, int x, int y) {
    int left = 0, top = 0;
    windowPosition(form.window, left, top);
    setWindowPosition(form.window, form.dragOriginX + x + left, form.dragOriginY + y + top);
}

} // namespace

void processMessages(TForm1 &form) {
    PlatformEvent e;
    while (pollPlatformEvent(e)) {
        if (e.kind != PlatformEvent::Other) ++form.eventsHandled;
        switch (e.kind) {
        case PlatformEvent::Close: FormClose(form); break;
        case PlatformEvent::Resized: FormResize(form); break;
        case PlatformEvent::KeyDown: FormKeyDown(form, e.key); break;
        case PlatformEvent::DropFile: FormDropFile(e.path); break;
        // A press in the 3D view captures the pointer for the form until every button is up, as
        // the VCL's mouse capture did: the form then sees all moves and releases, even over the
        // title bar. Without it, moves over the title bar and releases of presses made there
        // belong to Panel1.
        case PlatformEvent::MouseDown:
            form.heldButtons |= buttonBit(e.button);
            if (!form.viewCapture && onTitleBar(form, e.y)) {
                // The close label closes on any button; the rest of Panel1 drags with the left one.
                if (onCloseLabel(form, e.x, e.y))
                    FormClose(form);
                else if (e.button == 1)
                    titleBarMouseDown(form, e.x, e.y);
            } else {
                form.viewCapture = true;
                FormMouseDown(form, e.button, form.heldButtons, e.x, e.y);
                if (e.button == 1 && e.clicks == 2) FormDblClick(form);
            }
            break;
        case PlatformEvent::MouseMove:
            form.heldButtons = e.buttons;
            if (form.dragging) {
                if (e.buttons & 1)
                    titleBarMouseMove(form, e.x, e.y);
                else
                    form.dragging = false, capturePointer(false);
            } else if (form.viewCapture || !onTitleBar(form, e.y)) {
                FormMouseMove(form, e.buttons, e.x, e.y);
                if (form.heldButtons == 0) form.viewCapture = false;
            }
            break;
        case PlatformEvent::MouseUp:
            form.heldButtons &= ~buttonBit(e.button);
            if (form.dragging && e.button == 1) {
                form.dragging = false;
                capturePointer(false);
            } else if (form.viewCapture) {
                FormMouseUp(form, e.button, e.x, e.y);
                if (form.heldButtons == 0) form.viewCapture = false;
            }
            break;
        case PlatformEvent::Wheel:
            // Only the vertical wheel is the form's wheel; a sideways tilt arrives with 0 notches.
            if (e.wheel != 0) FormMouseWheel(form, e.wheel, e.x, e.y);
            break;
        default: break;
        }
    }
}

void drawTitleBar(TForm1 &form) {
    if (!form.panel1Visible || !form.titleBar) return;
    TitleBar &bar = *form.titleBar;
    buildTitleBar(bar);
    int width = 0, height = 0;
    clientSize(form, width, height);
    const int h = form.panel1Height;

    ext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, height - h, width, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    setRenderState(0x1031);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
    glColor4f(kPanel1Grey, kPanel1Grey, kPanel1Grey, 1);
    glRecti(0, 0, width, h);
    glEnable(GL_TEXTURE_2D);

    auto drawLabel = [](const TitleLabel &label, int x, int y) {
        if (!label.texture) return;
        glBindTexture(GL_TEXTURE_2D, label.texture);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2i(x, y);
        glTexCoord2f(1, 0), glVertex2i(x + label.width, y);
        glTexCoord2f(1, 1), glVertex2i(x + label.width, y + label.height);
        glTexCoord2f(0, 1), glVertex2i(x, y + label.height);
        glEnd();
    };
    drawLabel(bar.title, 4, 4);
    int left, top, labelWidth, labelHeight;
    closeLabelRect(form, left, top, labelWidth, labelHeight);
    drawLabel(bar.close, left, top);
    glBindTexture(GL_TEXTURE_2D, 0);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (form.engine)
        glViewport(0, 0, static_cast<GLsizei>(form.engine->width), static_cast<GLsizei>(form.engine->height));
}

void releaseTitleBar(TForm1 &form) {
    if (form.titleBar) releaseTitleBarTextures(*form.titleBar);
}
