// HUD pictures, help panel and loading emblem (the pictures and emblem are not built yet).
#include "app/hud.h"

#include "engine/engine.h"
#include "engine/gl.h"
#include "engine/render_state.h"

#include <cstddef>

LoadingScreen::~LoadingScreen() { freeLoadingScreen(*this); }

void loadHudImages(TextureSlotTable &) {}
void buildLoadingScreen(LoadingScreen &, Engine &, TextureSlotTable &) {}

void runLoadingScreen(LoadingScreen &screen) {
    for (DrawCommand *command : screen.commands)
        command->execute();
}

void freeLoadingScreen(LoadingScreen &screen) {
    for (size_t i = screen.commands.size(); i-- > 0;)
        delete screen.commands[i];
    screen.commands.clear();
}

void drawHelpPanel(Engine &, TextureSlotTable &) {}

void drawTextureThumbnails(Engine &engine) {
    uint32_t saved = cachedRenderState();
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    float x = -0.85f, y = 0.8f;
    for (uint32_t n = 0; n <= 65534; ++n) {
        if (!engine.ownTextures[n]) continue;
        glBindTexture(GL_TEXTURE_2D, n);
        glColor4f(1, 1, 1, 0.75f);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1), glVertex2f(x - 0.1f, y - 0.1f);
        glTexCoord2f(1, 1), glVertex2f(x + 0.1f, y - 0.1f);
        glTexCoord2f(1, 0), glVertex2f(x + 0.1f, y + 0.1f);
        glTexCoord2f(0, 0), glVertex2f(x - 0.1f, y + 0.1f);
        glEnd();
        x += 0.21f;
        if (x + 0.07f >= 1.0f) x = -0.85f, y -= 0.21f;
    }
    setRenderState(saved);
}
