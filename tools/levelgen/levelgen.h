// Level writer: one in-memory description of a level, written in the file layouts of all five
// generations (tests, benchmarks and the demo levels). Stands alone: only zlib and the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace levelgen {

// ---------------------------------------------------------------------------------------------
// [SECTION] Formats

// The eight layouts. PHD38 is the first-generation variant whose first word is the page count
// (so the writer always puts exactly 38 pages in it: blank pages added, or pages beyond 38 cut).
// PHD and TUB (version 32) pad every animation's keyframes to 40 words each at the end of the
// animation's block, because those loaders count keyframes with a fixed stride of 40 words.
enum class Format { PHD, TUB, PHD38, TR2, TR3_38, TR3_34, TR4, TRC };

int generationOf(Format f);       // 1..5
std::string formatName(Format f); // "phd", "tub", "phd38", "tr2", "tr3_38", "tr3_34", "tr4", "trc"
bool parseFormat(const std::string &name, Format &out); // accepts formatName() (any case)
std::string extensionFor(Format f); // ".phd", ".tub", ".phd", ".tr2", ".tr2", ".tr2", ".tr4", ".trc"
// An extension under which the same bytes are read another way or refused: .tub<->.phd for the
// first generation (palette position), ".trc" for TR4 bytes, ".tr4" for TRC bytes, ".phd" for
// TR2/TR3 (version word decides, so still loads), ".tr2" for PHD38.
std::string wrongExtensionFor(Format f);
const std::vector<Format> &allFormats();
uint32_t versionWord(Format f); // 32, 32, 38, 45, 0xFF180038, 0xFF180034, 0x00345254 x2

// Object ids the viewer looks for.
uint32_t skyObjectId(int generation); // 254 / 355 / 459 / 454; 0 for generation 1 (no sky)
constexpr uint32_t kCharacterObjectId = 0;
constexpr uint32_t kSkinObjectIdGen3 = 315; // skin and joints share one id in generation 3
constexpr uint32_t kSkinObjectIdGen45 = 8;
constexpr uint32_t kJointsObjectIdGen45 = 9;

// ---------------------------------------------------------------------------------------------
// [SECTION] Description. Plain structs; raw file values unless a comment says otherwise.

struct Vec3s {
    int16_t x = 0, y = 0, z = 0;
};

// One texture page, 256 x 256 texels, R G B A bytes. Alpha < 128 is transparent (palette
// index 0 / bit 15 clear in the paletted and 16-bit forms).
struct Page {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(256 * 256 * 4, 0);
};

// A face of a room or mesh. v[3] is ignored for triangles. texture: TextureRect index plus flag
// bits (bit 15 = double-sided in rooms); for coloured mesh faces (gens 1-3) the palette indices.
// effects: written by gen-5 room faces and gen 4-5 mesh faces (bit 0 = glow), dropped elsewhere.
struct Face {
    uint16_t v[4] = {0, 0, 0, 0};
    uint16_t texture = 0;
    uint16_t effects = 0;
};

// Room vertex; x, z relative to the room, y absolute. Each generation writes its own lighting:
// gen 1 lighting1, gen 2 lighting2 (grey: 0 bright .. 8191 dark), gen 3-4 lighting2 as a
// 5:5:5 colour (red in bits 10-14), gen 5 the colour word rgb (red in the low byte).
// shadeVertex() fills all of them from one colour.
struct RoomVertex {
    int16_t x = 0, y = 0, z = 0;
    int16_t lighting1 = 0;
    uint16_t attributes = 0;
    int16_t lighting2 = 0;
    uint32_t rgb = 0xFFFFFF;
    bool fromRgb = false; // true: every generation derives its lighting from rgb (shadeVertex)
};
void shadeVertex(RoomVertex &v, uint8_t r, uint8_t g, uint8_t b); // sets rgb and fromRgb

struct RoomSprite {
    uint16_t vertex = 0;
    uint16_t texture = 0; // SpriteTexture index
};

struct Portal { // 32 bytes in every generation
    uint16_t adjoiningRoom = 0;
    int16_t normal[3] = {0, 0, 0};
    int16_t vertices[12] = {};
};

struct Sector { // 8 bytes
    uint16_t floorDataIndex = 0;
    uint16_t boxIndex = 0xFFFF;
    uint8_t roomBelow = 255;
    int8_t floor = -127; // clicks of 256 units; -127 = wall
    uint8_t roomAbove = 255;
    int8_t ceiling = -127;
};

// Written in the width of each generation (18 / 24 / 24 / 46 bytes; gen 5: 88 skipped bytes).
struct RoomLight {
    int32_t x = 0, y = 0, z = 0;
    uint16_t intensity1 = 4096, intensity2 = 4096;
    uint32_t fade1 = 4096, fade2 = 4096;
    uint8_t r = 255, g = 255, b = 255, type = 1;
    float f[7] = {0, 0, 0, 0, 0, 0, 0};
};

struct RoomStatic {
    int32_t x = 0, y = 0, z = 0;  // world coordinates
    uint16_t rotation = 0;        // 16384 = 90 degrees
    uint16_t intensity1 = 0x7FFF; // gens 1-2 grey, gens 3-5 5:5:5 colour (red bits 0-4)
    uint16_t intensity2 = 0;
    uint16_t meshId = 0; // a StaticMesh id
    uint32_t rgb = 0;    // with fromRgb: gens 1-2 grey, gens 3-5 5:5:5 from this colour
    bool fromRgb = false;
};

// Extra geometry layer: written as its own "XELA" layer in gen 5, merged into the room's
// geometry (indices offset) in gens 1-4.
struct RoomLayer {
    std::vector<RoomVertex> vertices;
    std::vector<Face> rectangles, triangles;
};

struct Room {
    int32_t x = 0, z = 0;          // world position of the grid corner
    int32_t yBottom = 0, yTop = 0; // the two further i32 words
    std::vector<RoomVertex> vertices;
    std::vector<Face> rectangles, triangles;
    std::vector<RoomSprite> sprites; // gens 1-4 only
    std::vector<RoomLayer> extraLayers;
    std::vector<Portal> portals;
    uint16_t numZ = 1, numX = 1;
    std::vector<Sector> sectors;    // numZ * numX, index x * numZ + z; filled if short
    int16_t ambient[3] = {0, 0, 0}; // gen 1 writes [0], gens 3-4 [0..1], gen 2 all three
    std::vector<RoomLight> lights;
    std::vector<RoomStatic> statics;
    int16_t alternateRoom = -1;
    uint16_t flags = 0;
    uint8_t trailing[3] = {0, 0, 0}; // gens 3-4: three bytes after the flags
    // gen 5 header fields
    uint32_t trcColour = 0x404040; // red in the low byte
    uint16_t trcHeaderWord = 0;    // the u16 at offset 86
    uint32_t trcHeaderLong = 0;    // the u32 at offset 196
    uint32_t trcFogBulbs = 0;      // count of 36-byte records (zero filled)
    uint32_t trcTrailingBytes = 0; // zero bytes after the vertices, inside the data size
};

struct Mesh {
    Vec3s centre;
    int32_t radius = 0;
    std::vector<Vec3s> vertices;
    std::vector<Vec3s> normals;  // if non-empty, written instead of lights
    std::vector<int16_t> lights; // vertex intensities / 5:5:5 colours (normal count = -n)
    std::vector<Face> texturedRects, texturedTris;
    std::vector<Face> colouredRects, colouredTris; // gens 1-3 only (dropped for gens 4-5)
};

// One rotation per mesh of a keyframe, in 1/1024 turns (0..1023) about each axis. Written as
// one single-axis word when two of the three are 0 (gens 2-5; gens 4-5 scale to 1/4096 turns),
// else as two words; gen 1 always two words.
struct Rotation {
    uint16_t x = 0, y = 0, z = 0;
};

struct Keyframe {
    int16_t bbox[6] = {-64, 64, -64, 64, -64, 64}; // min x, max x, min y, max y, min z, max z
    Vec3s offset;                                  // root offset
    std::vector<Rotation> rotations;               // one per mesh of the movable
};

// Animation: the writer lays out the keyframes in `frames`, sets the frame offset, frame size
// (words per keyframe) and frame end (frameStart + keyframes - 1, inclusive as in the files).
// All keyframes of an animation must have the same rotation count.
struct Animation {
    std::vector<Keyframe> keyframes;
    uint8_t frameRate = 1; // a keyframe lasts frameRate + 1 ticks
    uint16_t stateId = 0;
    int32_t speed = 0, accel = 0;               // 16.16 fixed point
    int32_t lateralSpeed = 0, lateralAccel = 0; // gens 4-5 only
    uint16_t frameStart = 0;                    // level-wide frame number
    uint16_t nextAnimation = 0, nextFrame = 0;
    uint16_t stateChangeCount = 0, stateChangeIndex = 0;
    uint16_t commandCount = 0, commandIndex = 0;
};

struct StateChange {
    uint16_t stateId = 0, dispatchCount = 0, dispatchIndex = 0;
};

struct AnimDispatch {
    int16_t low = 0, high = 0, nextAnimation = 0, nextFrame = 0;
};

// Movable: frame offset is the first animation's; a movable without animations (animation -1)
// gets `pose` written after all animation frames and points at it.
struct Movable {
    uint32_t objectId = 0;
    uint16_t meshCount = 0;
    uint16_t startingMesh = 0;
    uint32_t meshTreeIndex = 0; // word index into meshTrees (4 words per node)
    int32_t animation = -1;     // first animation index; -1 writes 0xFFFF
    Keyframe pose;              // used when animation is -1
};

struct StaticMesh { // MeshLink, 32 bytes
    uint32_t id = 0;
    uint16_t mesh = 0;
    int16_t box[12] = {-256, 256, -512, 0, -256, 256, -256, 256, -512, 0, -256, 256};
    uint16_t flags = 2;
};

struct Corner {
    uint8_t xCoordinate = 0, xPixel = 0, yCoordinate = 0, yPixel = 0;
};

struct TextureRect {        // object texture
    uint16_t attribute = 0; // 0 opaque, 1 cut-out, 2 additive
    uint16_t tile = 0;      // page in the low 8 bits
    uint16_t newFlags = 0;  // gens 4-5
    Corner corners[4];
    uint32_t extra[4] = {0, 0, 0, 0}; // gens 4-5
};
// A rectangle of w x h texels at (x, y) on a page, corners 0..3 = top-left, top-right,
// bottom-right, bottom-left. triangle = true leaves corner 3 zero.
TextureRect textureRegion(int page, int x, int y, int w, int h, uint16_t attribute = 0,
                          bool triangle = false);

struct SpriteTexture {
    uint16_t tile = 0;
    uint8_t x = 0, y = 0;
    uint16_t width = 0, height = 0; // (pixels * 256) + 255
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};
SpriteTexture spriteRegion(int page, int x, int y, int w, int h);

struct SpriteSequence {
    int32_t objectId = 0;
    int16_t negativeLength = -1;
    int16_t firstTexture = 0;
};

struct Item {
    int16_t typeId = 0, room = 0;
    int32_t x = 0, y = 0, z = 0;
    int16_t angle = 0;       // 16384 = 90 degrees
    int16_t intensity1 = -1; // -1 = lit by the mesh's own lights
    int16_t intensity2 = 0;  // gens 2-5 (OCB in 4-5)
    uint16_t flags = 0;
};

// Zero-filled records of the skipped tables, so that readers' skipping is exercised.
struct SkippedCounts {
    uint32_t cameras = 0, flybyCameras = 0, soundSources = 0, boxes = 0, overlaps = 0;
};

struct LevelDesc {
    std::vector<Page> pages;
    std::vector<Room> rooms;
    std::vector<uint16_t> floorData = {0}; // index 0 means "no floor data"
    std::vector<Mesh> meshes;              // mesh pointers are written one per mesh
    std::vector<Animation> animations;
    std::vector<StateChange> stateChanges;
    std::vector<AnimDispatch> dispatches;
    std::vector<uint16_t> animCommands;
    std::vector<int32_t> meshTrees; // 4 words per node: flags, x, y, z
    std::vector<Movable> movables;
    std::vector<StaticMesh> staticMeshes;
    std::vector<TextureRect> textureRects;
    std::vector<SpriteTexture> spriteTextures;
    std::vector<SpriteSequence> spriteSequences;
    std::vector<std::vector<uint16_t>> animatedRanges; // each a list of TextureRect indices
    std::vector<Item> items;
    SkippedCounts skipped;
    std::vector<uint8_t> soundData = {'S', 'N', 'D', 0, 1, 2, 3, 4}; // gens 4-5, after the level
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Floor data words

uint16_t fdHeader(int function, int subFunction = 0, bool last = false);
// Appends one sector's floor functions to `fd` and returns their index. Each helper adds the
// header and operand words; the last function gets the end flag by finishFloorData().
struct FloorDataBuilder {
    std::vector<uint16_t> &fd;
    size_t start;
    size_t lastHeader = SIZE_MAX;
    explicit FloorDataBuilder(std::vector<uint16_t> &words) : fd(words), start(words.size()) {}
    FloorDataBuilder &portal(uint16_t room);                                   // code 1
    FloorDataBuilder &floorSlope(int8_t x, int8_t z);                          // code 2
    FloorDataBuilder &ceilingSlope(int8_t x, int8_t z);                        // code 3
    FloorDataBuilder &trigger(int type, const std::vector<uint16_t> &actions); // code 4
    FloorDataBuilder &kill();                                                  // code 5
    FloorDataBuilder &climb();                                                 // code 6
    FloorDataBuilder &corners(int code, uint16_t cornerWord);                  // codes 7..18
    FloorDataBuilder &monkey();                                                // code 19
    uint16_t finish(); // sets the end flag, returns the index of the first word (0 if none)
};
uint16_t fdAction(int action, int parameter, bool last = false);

// ---------------------------------------------------------------------------------------------
// [SECTION] Writing

namespace bad {                                // Breakage::badIndices bits: indices written past their tables
constexpr uint32_t FaceVertex = 1u << 0;       // first room rectangle/triangle and mesh face
constexpr uint32_t FaceTexture = 1u << 1;      // room and mesh face texture
constexpr uint32_t MeshPointer = 1u << 2;      // last mesh pointer past the mesh data
constexpr uint32_t StartingMesh = 1u << 3;     // every movable's starting mesh
constexpr uint32_t NextAnimation = 1u << 4;    // every animation's next animation
constexpr uint32_t FloorDataIndex = 1u << 5;   // every sector's floor-data index
constexpr uint32_t ItemRoom = 1u << 6;         // every item's room
constexpr uint32_t SpriteTexture = 1u << 7;    // room sprites and sequences
constexpr uint32_t MeshTree = 1u << 8;         // every movable's mesh tree index
constexpr uint32_t FrameOffset = 1u << 9;      // every movable's and animation's frame offset
constexpr uint32_t StateChange = 1u << 10;     // animations' state change and command indices
constexpr uint32_t AnimatedTexture = 1u << 11; // animated ranges name textures past the table
constexpr uint32_t StaticMeshId = 1u << 12;    // static mesh links' mesh index, room statics' id
constexpr uint32_t All = 0xFFFFFFFFu;
} // namespace bad

struct Breakage {
    size_t truncateAt = SIZE_MAX; // cut the file to this many bytes (no effect if longer)
    char badChunk = 0;            // 'A', 'B', 'C' or 'D' (gens 4-5): bytes that do not inflate
    char emptyChunk = 0;          // 'A'..'D': compressed size 0, no bytes
    // A table whose count is written as hugeCountValue while the records stay as they are:
    // "pages", "rooms", "floordata", "meshdata", "meshpointers", "animations", "statechanges",
    // "dispatches", "commands", "meshtrees", "frames", "movables", "staticmeshes",
    // "objecttextures", "spritetextures", "spritesequences", "animatedtextures", "items",
    // "vertices", "rectangles", "triangles", "sectors", "portals", "lights", "statics",
    // "layers" (these: the first room's; "sectors" writes numZ = numX = 0xFFFF),
    // "meshvertices" (the first mesh's). Gens 4-5 "pages": chunk B holds 4 more pages than A.
    std::string hugeCount;
    uint32_t hugeCountValue = 0xFFFFFFF0u; // u16 counts take the low 16 bits (0xFFF0)
    uint32_t badIndices = 0;               // bad:: bits
    bool trcWrongRoomSize = false;         // gen 5: first room's data size off by 16 (scan corrects it)
    // Sizes that ask a loader for far more memory than the file takes (see writeHostile).
    uint32_t extraMeshPointers = 0;  // that many more mesh pointers, all to the first mesh
    uint32_t emptyChunkDeclared = 0; // with emptyChunk: the uncompressed size it claims (0: the real one)
    uint32_t zeroPages = 0;          // gens 4-5: chunk A is this many pages of zeros, compressed at the best
                                     // level; chunk B is written empty, claiming as many pages
};

// Byte offsets of the blocks written (start of each block's count; "rooms" = the room count).
// Gens 1-3 and 5: offsets in the file. Gen 4: "chunkA".."chunkD" and "sound" in the file, the
// level-data blocks as offsets inside the inflated chunk D. Also "room0", "room1", ... (the
// first byte of each room record; "XELA" in gen 5) and "end" (file size before truncation).
using Layout = std::map<std::string, size_t>;

std::vector<uint8_t> writeLevel(const LevelDesc &level, Format format, const Breakage &breakage = {},
                                Layout *layout = nullptr);
bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error = nullptr);
bool writeLevelFile(const std::string &path, const LevelDesc &level, Format format,
                    const Breakage &breakage = {}, std::string *error = nullptr);

// ---------------------------------------------------------------------------------------------
// [SECTION] Hostile files: valid-looking files that ask a careless loader for far more memory
// than they take. `scale` is the count that makes them big, so tests write small versions and
// benchmarks realistic ones (the figures in brackets: scale for a file of about that size).

enum class Hostile {
    ZeroPages,     // .TR4: the tiny level, chunk A `scale` pages of zeros (8000: 2 MB, 2 GB inflated)
                   // and chunk B empty, claiming as many pages
    EmptyChunkB,   // .TR4: the tiny level, chunk B empty but claiming `scale` pages (at most 32767)
    EmptyRooms,    // .PHD: the tiny level and `scale` rooms without geometry, sectors or lights, 44
                   // bytes each (65534: 2.9 MB)
    MeshPointers,  // .PHD: the tiny level and `scale` more mesh pointers to its mesh (5000000: 20 MB)
    SmallTrcRooms, // .TRC: the tiny level and `scale` rooms of one sector and no faces, 284 bytes
                   // each (76000: 21.6 MB)
};
const std::vector<Hostile> &allHostiles();
std::string
hostileName(Hostile h); // "zero-pages", "empty-chunk-b", "empty-rooms", "mesh-pointers", "trc-rooms"
bool parseHostile(const std::string &name, Hostile &out);
Format hostileFormat(Hostile h);
std::vector<uint8_t> writeHostile(Hostile h, uint32_t scale);

// ---------------------------------------------------------------------------------------------
// [SECTION] Ready-made levels

// The demo: 4 rooms joined by portal floor data (a hall with stairs and a sloped ramp, a wooden
// gallery with a triangulated mound, a pool with an animated water surface (a second layer in
// gen 5), a cellar below the hall), procedural stone, brick, wood and water pages, a pillar and a crate
// static, a spinning idol and a swinging blade (animated movables), room sprites and a pickup sprite item, a
// sky movable (gens 2-5), the character: object 0 with ~15 box meshes and a walking animation set
// (walk_animations.h), plus the gen 3
// skin (315) and gen 4-5 skin (8) and joints (9) movables. Each room has one light and portal records at its
// doors. Items: 0 the character, the idol, the blade, two pickups (sprite sequence 130). Some zero-filled
// cameras, flyby cameras, sound sources and boxes.
LevelDesc demoLevel();
// The smallest useful level: one 2 x 2-sector room, one flat-coloured page, one texture rect,
// one box mesh, one movable (object 0, one mesh) with one animation of two keyframes, one item
// of type 0 standing in the room.
LevelDesc tinyLevel();
// A big level for benchmarks: `pages` procedural pages, `rooms` rooms of 4 x 4 sectors in a
// grid (joined by portals), `meshes` box meshes, movables over them, `items` items spread over
// the rooms.
LevelDesc largeLevel(int pages = 64, int rooms = 150, int meshes = 400, int items = 2000);

// The demo files: name and format. demo.phd, demo.tub, demo38.phd, demo.tr2, demo_tr3.tr2,
// demo.tr4, demo.trc.
std::vector<std::pair<std::string, Format>> demoFiles();
bool writeDemo(const std::string &outDir, std::string *error = nullptr);

} // namespace levelgen
