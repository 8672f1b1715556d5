// The one Level object: every table of the loaded level and the flags the loader and the
// renderer meet through.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "base/dynarray.h"
#include "base/vec4.h"
#include "level/level_edits.h"
#include "level/records.h"

struct LoadProgress;

constexpr int32_t kAnimatedTextureWords = 4096;

// The first word of a level file, which names its generation and layout.
constexpr uint32_t kVersionTR1 = 32;              // first generation (.PHD) and its add-on (.TUB)
constexpr uint32_t kVersionTR1Offset0 = 38;       // first generation read from offset 0: 38 pages
constexpr uint32_t kVersionTR2 = 45;              // second generation
constexpr uint32_t kVersionTR3 = 0xFF180038;      // third generation
constexpr uint32_t kVersionTR3Alike = 0xFF180034; // third generation, loaded the same way
constexpr uint32_t kVersionTR4 = 0x00345254;      // the bytes "TR4" and 0, shared by .TR4 and .TRC

struct Level {
    DynArray<TexturePage8> texturePages8{0, 16, 1};
    DynArray<TexturePage16> texturePages16{0, 16, 1};
    DynArray<Room> rooms{0, 16, 1};
    DynArray<RoomTRC> roomsTRC{0, 16, 1};
    DynArray<TextureRect> textureRects{0, 16, 1};
    DynArray<Mesh> meshes{0, 16, 1};
    DynArray<uint8_t> meshData{0, 64, 1};
    DynArray<uint32_t> meshPointers{0, 64, 1};
    uint8_t palette[256][3] = {};   // 6-bit red, green, blue
    uint8_t palette16[256][4] = {}; // 8-bit red, green, blue and a spare byte
    Vec4 paletteColours[1024];
    Vec4 palette16Colours[1024];
    uint32_t version = 0;
    DynArray<MeshLink> meshLinks{0, 64, 1};
    LoadProgress *progress = nullptr; // where a running load reports its steps (the load job's)
    // Whether a load inflates its chunks and builds its pages on two threads: where the machine
    // has a second core. Tests set it either way to compare; change it only while no load runs.
    bool inflateOnTwoThreads = std::thread::hardware_concurrency() >= 2;
    DynArray<Image> texturePages{0, 16, 1}; // 32-bit RGBA, 256x256
    int32_t texturePageCount = 0;
    DynArray<Movable> movables{0, 64, 1};
    DynArray<Item> items{0, 64, 1};
    std::atomic<uint8_t> loadInProgress{0};
    std::atomic<uint8_t> levelReady{0};
    DynArray<int16_t> frames{0, 64, 1};
    DynArray<int32_t> meshTrees{0, 64, 1};
    int32_t generation = 0;
    DynArray<Animation> animations{0, 64, 1};
    DynArray<uint16_t> floorData{0, 64, 1};
    DynArray<SpriteTexture> spriteTextures{0, 64, 1};
    DynArray<SpriteSequence> spriteSequences{0, 64, 1};
    DynArray<StateChange> stateChanges{0, 64, 1};
    DynArray<AnimDispatch> animDispatches{0, 64, 1};
    DynArray<int16_t> animCommands{0, 64, 1};
    DynArray<int32_t> keyframeOffsets{0, 64, 1};
    int32_t animatedTextureCount = 0; // words held, at most kAnimatedTextureWords
    uint16_t animatedTextures[kAnimatedTextureWords] = {};
    DynArray<uint8_t> meshScratch{0, 2048, 1};
    uint16_t textureIndexMask = 0x3FFF;
    uint8_t showFlipped = 0; // the flip maps' state: alternate rooms stand in place of their rooms
    // How many main-thread readers hold the tables (LevelReadGuard, level_guard.h); 0 when none.
    std::atomic<uint8_t> renderInProgress{0};
    // Counts the resets: what the renderer keeps about one level's tables knows them by it.
    // Written by resetLevel while no reader holds the tables.
    uint32_t loadSerial = 0;
    // The file as loaded, where its editable lists lie, and the edits made since (a save
    // splices them into the file's bytes). Emptied with the tables.
    LevelSource source;
    EditHistory history;

    Level() = default;
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;
};

// Clears levelReady, waits (1 ms sleeps) until every reader has let go (renderInProgress 0),
// then empties every table. Palettes, the flip maps' state and version stay.
void resetLevel(Level &level);

// The numbers of the statistics line.
struct LevelCounts {
    int32_t sectors; // rooms + fifth-generation rooms
    int32_t items;
    int32_t meshes;
    int32_t textureRects;
    int32_t texturePages;
    int32_t movables;
    int32_t animations;
    int32_t sprites;
    int32_t meshLinks;
};
LevelCounts levelCounts(const Level &level);

// Index of the first movable whose object id is the sky of the level's generation; 0 when
// there is none or the generation has no sky object.
int32_t findSkyMovable(const Level &level);
