// HUD pictures, help panel and loading emblem.
#include "app/hud.h"

#include "app/input.h"
#include "app/shell_settings.h"
#include "app/text_fit.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/gl.h"
#include "engine/image_upload.h"
#include "engine/render_state.h"
#include "io/dds.h"
#include "io/files.h"

#include <cstddef>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

const char *const kAllKeysHint = "H: all keys";

// Finds the HUD picture archive, uploads its members into fixed texture slots, and draws the
// loading emblem, the help panel with the pointer, and the texture thumbnails from them. Loading
// must come before building the loading screen, because the emblem's layers are chosen then from
// the slots already filled; the help panel tests its slots at each draw. The emblem is a command
// list built once and replayed, its rotation angles being the state kept between replays. The
// panel instead draws directly from the shell's counters, which the mouse and key handlers set.
// Slots 2 and 3 serve the emblem, 4 the panel and 5 to 9 its lit parts.
const HudImage kHudImages[8] = {
    {"FloppyDisk1.dds", 2},    {"spiral2.dds", 3},        {"MouseKeyboard1.dds", 4},
    {"MouseKeyboard2.dds", 5}, {"MouseKeyboard3.dds", 6}, {"MouseKeyboard4.dds", 7},
    {"MouseKeyboard5.dds", 8}, {"MouseKeyboard6.dds", 9},
};

namespace {
const char *const kArchiveName = "Vantolex.zip";

constexpr uint32_t kEmblemState = RS_BLEND | RS_NO_DEPTH | RS_NO_CULL;                     // 0x1021
constexpr uint32_t kPanelState = RS_BLEND | RS_TEXTURE | RS_NO_DEPTH | RS_NO_CULL;         // 0x1031
constexpr uint32_t kLitState = RS_ADDITIVE | RS_TEXTURE | RS_NO_DEPTH | RS_NO_CULL;        // 0x4031
constexpr uint32_t kPointerState = RS_ADDITIVE | RS_NO_TEXTURE | RS_NO_DEPTH | RS_NO_CULL; // 0x4029

// A directory that happens to have the archive's name is rejected, so the search moves on to the
// next candidate.
bool isFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without a picture a textured quad would show as a white square: draw nothing instead.
bool pictureLoaded(const TextureSlotTable &table, uint32_t slot) {
    // The range test must come first, as it keeps a slot past the table from being used as an
    // index.
    return slot < TextureSlotTable::kSlots && table.loaded[slot] != 0;
}

// The screen owns the new command; the returned pointer is only for filling in its fields before
// the first replay.
template <typename T> T *append(LoadingScreen &screen) {
    T *command = new T;
    screen.commands.push_back(command);
    return command;
}

// OpenGL applies the last matrix call to the vertices first, so the quad is scaled, then turned
// about its own centre, then moved to the lower right corner. Putting the translation after the
// rotation would make the layer circle the origin instead. With size 0.15 the unturned quad spans
// 0.67 to 0.97 in x, just inside the right edge.
void appendEmblemLayer(LoadingScreen &screen, Engine &engine, TextureSlotTable &table, float z, Vec4 axis,
                       float speed, float size, uint16_t slot) {
    append<LoadIdentityCommand>(screen);
    append<TranslateCommand>(screen)->t = {0.82f, -0.82f, z};
    RotateCommand *rotate = append<RotateCommand>(screen);
    rotate->axis = axis, rotate->speed = speed;
    append<ColourCommand>(screen)->c = {1, 1, 1, 0.5f};
    append<ScaleCommand>(screen)->s = {size, size, 1.0f};
    BindTextureCommand *bind = append<BindTextureCommand>(screen);
    bind->engine = &engine, bind->table = &table, bind->unit = 0, bind->slot = slot;
    append<QuadCommand>(screen);
}

void unitQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0), glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1), glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1), glVertex3f(-1, 1, 0);
    glEnd();
}
} // namespace

void SetRenderStateCommand::execute() { setRenderState(state); }

void OrthographicCommand::execute() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0, 1000);
    // The commands that follow in the list change the current matrix, so the model-view matrix
    // must be selected again here.
    glMatrixMode(GL_MODELVIEW);
}

void LoadIdentityCommand::execute() { glLoadIdentity(); }
void TranslateCommand::execute() { glTranslatef(t.x, t.y, t.z); }

void RotateCommand::execute() {
    glRotatef(angle, axis.x, axis.y, axis.z);
    // The angle grows after use, so the first replay draws at 0; at a speed of -2 the second draws
    // at -2 degrees and a full turn takes 180 replays.
    angle += speed;
}

void ColourCommand::execute() { glColor4f(c.x, c.y, c.z, c.w); }
void ScaleCommand::execute() { glScalef(s.x, s.y, s.z); }
void BindTextureCommand::execute() { bindTextureSlot(table, unit, slot); }

void QuadCommand::execute() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1), glVertex3f(-1, 1, 0);
    glTexCoord2f(1, 1), glVertex3f(1, 1, 0);
    glTexCoord2f(1, 0), glVertex3f(1, -1, 0);
    glTexCoord2f(0, 0), glVertex3f(-1, -1, 0);
    glEnd();
}

LoadingScreen::~LoadingScreen() { freeLoadingScreen(*this); }

std::string findHudArchive() {
    // The working directory comes first so a user can try other pictures; then a build's
    // folder, the data folder of the install the program is in, the configured one.
    std::vector<std::string> candidates{kArchiveName};
    for (std::string &path : installedFileCandidates(kArchiveName, "share/vantolex", VANTOLEX_DATADIR))
        candidates.push_back(std::move(path));
    for (const std::string &path : candidates)
        if (isFile(path)) return path;
    // No candidate is a regular file; callers test for the empty path.
    return {};
}

std::string hudArchiveReport() {
    std::string path = findHudArchive();
    if (path.empty())
        return std::string("pictures: ") + kArchiveName +
               " not found (no help panel or loading emblem); looked in the working directory, beside the "
               "program, in ../share/vantolex from there and in " VANTOLEX_DATADIR;
    return "pictures: " + path;
}

int loadHudImages(TextureSlotTable &table) {
    std::string archive = findHudArchive();
    int uploaded = 0;
    if (!archive.empty()) {
        for (const HudImage &entry : kHudImages) {
            // A fresh buffer and image for each picture: a missing member must not upload the
            // picture before it into its slot.
            DynArray<uint8_t> buffer(0, 4096, 1);
            loadFile((archive + "|" + entry.member).c_str(), buffer);
            Image image;
            readDds(buffer, image);
            image.clamp = 1; // single pictures: no texels of the far edge bleed in
            // A table without an engine uploads nothing, and the count stays 0.
            if (table.engine && uploadImage(*table.engine, table, entry.slot, image)) ++uploaded;
        }
    }
    if (archive.empty())
        std::fprintf(stderr, "vantolex: %s\n", hudArchiveReport().c_str());
    else if (uploaded < 8)
        std::fprintf(stderr, "vantolex: only %d of the 8 HUD pictures in %s could be read\n", uploaded,
                     archive.c_str());
    return uploaded;
}

void buildLoadingScreen(LoadingScreen &screen, Engine &engine, TextureSlotTable &table) {
    freeLoadingScreen(screen);
    SetRenderStateCommand *state = append<SetRenderStateCommand>(screen);
    state->engine = &engine, state->state = kEmblemState;
    append<OrthographicCommand>(screen);
    // The tests run at build time only: a picture loaded later appears after the next build. Slot
    // 3 is appended last and so is blended over slot 2.
    if (pictureLoaded(table, 2)) appendEmblemLayer(screen, engine, table, -0.1f, {0, 1, 0}, -2.0f, 0.065f, 2);
    if (pictureLoaded(table, 3)) appendEmblemLayer(screen, engine, table, -0.2f, {0, 0, 1}, -2.5f, 0.15f, 3);
}

void runLoadingScreen(LoadingScreen &screen) {
    // The list sets its own projection and model-view matrices and does not restore them.
    for (DrawCommand *command : screen.commands)
        command->execute();
}

void freeLoadingScreen(LoadingScreen &screen) {
    // Testing before decrementing keeps the unsigned index from wrapping: three commands go as 2,
    // 1, 0, and an empty list skips the loop.
    for (size_t i = screen.commands.size(); i-- > 0;)
        delete screen.commands[i];
    // Clearing drops the dangling pointers, so the destructor can run after an explicit call
    // without deleting twice.
    screen.commands.clear();
}

HelpPanelPlace helpPanelPlace(float aspect, float fade) {
    // Half a panel in device units: 0.1 of the height, and across as many pixels as 0.125 of a
    // 16:9 view's width takes.
    const float halfHeight = 0.1f;
    const float halfWidth = aspect > 0 ? 0.125f * (16.0f / 9.0f) / aspect : 0.125f;
    const float centreX = 0.55f, centreY = -0.85f - fade;
    return {(1 + centreX - halfWidth) / 2, (1 - centreY - halfHeight) / 2, (1 + centreX + halfWidth) / 2,
            (1 - centreY + halfHeight) / 2};
}

void drawHelpPanel(Engine &engine, TextureSlotTable &table) {
    const HelpPanelPlace place = helpPanelPlace(engine.aspect, shell.helpFade);
    // Where every key is listed, on a dark band just above the panel and as wide as it at most
    // (without the panel's picture there is nothing for it to stand over).
    if (pictureLoaded(table, 4)) {
        const float width = place.right - place.left;
        const float size = fittedTextSize(80, textWidth(engine, kAllKeysHint, 80), width);
        const float lineHeight = lineAdvance(engine, engine.defaultFont, size);
        const float y = place.top - lineHeight - 0.004f;
        drawTextBacking(engine, place.left, y, textWidth(engine, kAllKeysHint, size), lineHeight, 0.6f);
        glColor4f(0.85f, 0.85f, 0.85f, 1);
        drawText(engine, engine.defaultFont, kAllKeysHint, place.left, y, size);
    }

    if (pictureLoaded(table, 4)) bindTextureSlot(&table, 0, 4);
    setRenderState(kPanelState);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.55f, -0.85f - shell.helpFade, 0);
    glScalef((place.right - place.left), -0.1f, 1.0f);
    glColor4f(1, 1, 1, 1);
    if (pictureLoaded(table, 4)) unitQuad();

    setRenderState(kLitState);
    // Button images stay lit until the release clears them; the other three count down the
    // frames in which the panel shows them.
    struct Lit {
        int32_t *counter;
        bool countsDown;
        uint32_t slot;
    } lit[5] = {{&shell.leftButtonHeld, false, 5},
                {&shell.rightButtonHeld, false, 6},
                {&shell.wheelShow, true, 7},
                {&shell.moveShow, true, 8},
                {&shell.keyShow, true, 9}};
    for (const Lit &l : lit) {
        if (*l.counter == 0) continue;
        if (pictureLoaded(table, l.slot)) {
            bindTextureSlot(&table, 0, l.slot);
            unitQuad();
        }
        if (l.countsDown) --*l.counter;
    }
    glPopMatrix();
    setRenderState(kPointerState);

    glPushMatrix();
    glLoadIdentity();
    glTranslatef(-1, 1, 0);
    glScalef(2, 2, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(shell.mouseX, -shell.mouseY);
    glVertex2f(shell.mouseX + 0.025f, -shell.mouseY - 0.05f);
    glVertex2f(shell.mouseX + 0.0125f, -shell.mouseY - 0.0525f);
    glEnd();
    glPopMatrix();
}
