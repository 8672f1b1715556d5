// HUD: the pictures of Vantolex.zip in a TextureSlotTable, the help panel and pointer, and the
// loading emblem as a list of small draw commands replayed every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/vec4.h"

struct Engine;
struct TextureSlotTable;

struct DrawCommand {
    virtual ~DrawCommand() = default;
    virtual void execute() = 0;
};

struct SetRenderStateCommand : DrawCommand {
    Engine *engine = nullptr;
    uint32_t state = 0;
    void execute() override;
};
// Projection -1..1 on both axes, near 0, far 1000; leaves the model-view matrix current.
struct OrthographicCommand : DrawCommand {
    void execute() override;
};
struct LoadIdentityCommand : DrawCommand {
    void execute() override;
};
struct TranslateCommand : DrawCommand {
    Vec4 t;
    void execute() override;
};
// Turns by `angle` degrees, then the angle grows by `speed`: each replay turns further.
struct RotateCommand : DrawCommand {
    Vec4 axis;
    float speed = 0; // degrees per replay
    float angle = 0; // degrees
    void execute() override;
};
struct ColourCommand : DrawCommand {
    Vec4 c;
    void execute() override;
};
struct ScaleCommand : DrawCommand {
    Vec4 s;
    void execute() override;
};
struct BindTextureCommand : DrawCommand {
    Engine *engine = nullptr;
    TextureSlotTable *table = nullptr;
    int unit = 0;
    uint16_t slot = 0;
    void execute() override;
};
// Corners (-1, 1), (1, 1), (1, -1), (-1, -1) with texture (0, 1), (1, 1), (1, 0), (0, 0).
struct QuadCommand : DrawCommand {
    void execute() override;
};

struct LoadingScreen {
    std::vector<DrawCommand *> commands; // owned
    ~LoadingScreen();
};

// The HUD pictures: archive member and slot.
struct HudImage {
    const char *member;
    uint32_t slot;
};
extern const HudImage kHudImages[8];

// Where Vantolex.zip is: the working directory, beside the executable, share/vantolex of the
// install the executable is in, then the configured data folder. Empty when it is in none.
std::string findHudArchive();
// One line for --version: the archive in use, or that the pictures were not found.
std::string hudArchiveReport();

// Loads the pictures into their slots; returns how many were uploaded. A missing archive, member
// or unreadable picture leaves its slot empty, and nothing that needs it is drawn.
int loadHudImages(TextureSlotTable &table);
// Appends the emblem's commands (after dropping any left from an earlier load, so the angles
// start at 0 again and the emblem is never drawn twice).
void buildLoadingScreen(LoadingScreen &screen, Engine &engine, TextureSlotTable &table);
void runLoadingScreen(LoadingScreen &screen);
// Deletes every command from the last to the first and empties the list.
void freeLoadingScreen(LoadingScreen &screen);
// The help panel's place in view fractions (x from the left, y from the top) at a view aspect
// (width / height) and fade (0 in, 1 slid out below the view). It keeps its pictures' shape
// whatever the window's: as wide as a quarter of the view's height times 1.6 (0.125 of the width
// of a 16:9 view each way), centred at 0.775 across, its top at 0.875 down when it is in.
struct HelpPanelPlace {
    float left = 0, top = 0, right = 0, bottom = 0;
};
HelpPanelPlace helpPanelPlace(float aspect, float fade);
// The line above the panel that says where every key is listed.
extern const char *const kAllKeysHint;
// The help panel with its lit parts and the line above it, and the pointer triangle; the caller
// checks walk mode and the panel's fade.
void drawHelpPanel(Engine &engine, TextureSlotTable &table);
