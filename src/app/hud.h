// HUD: the pictures of Vantolex.zip in a TextureSlotTable, the help panel and pointer, and the
// loading emblem as a list of small draw commands replayed every frame.
#pragma once

#include <vector>

struct Engine;
struct TextureSlotTable;

struct DrawCommand {
    virtual ~DrawCommand() = default;
    virtual void execute() = 0;
};

struct LoadingScreen {
    std::vector<DrawCommand *> commands; // owned
    ~LoadingScreen();
};

void loadHudImages(TextureSlotTable &table);
void buildLoadingScreen(LoadingScreen &screen, Engine &engine, TextureSlotTable &table);
void runLoadingScreen(LoadingScreen &screen);
// Deletes every command from the last to the first and empties the list.
void freeLoadingScreen(LoadingScreen &screen);
void drawHelpPanel(Engine &engine, TextureSlotTable &table);
// Draws the GL textures the engine made itself as thumbnails (the texture viewer).
void drawTextureThumbnails(Engine &engine);
