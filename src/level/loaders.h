// The per-generation loaders and the chunk inflation they share. Each loader reads one level
// layout from a memory Stream over the whole file (positioned after the version word).
#pragma once

#include <cstdint>

#include "io/stream.h"
#include "level/level.h"
#include "level/readers.h"

// The progress and refusal texts of the loaders (static storage: the status line keeps the
// pointer).
extern const char kLoadingTextures[];
extern const char kLoadingRooms[];
extern const char kLoadingMeshes[];
extern const char kLoadingAnimations[];
extern const char kLoadingItems[];
extern const char kLinkingData[];
extern const char kUploadingTextures[];
extern const char kTr4Encrypted[];
extern const char kTr4Hub[];
// Reasons of the silent refusals, for the command line only.
extern const char kTr4PagesBroken[];
extern const char kTr4DataBroken[];
// Refusals of a level that would take more memory than its file's size allows, or that ran the
// machine out of memory.
extern const char kLevelTooBig[];
extern const char kOutOfMemory[];

// The atlas has 16 x 8 cells: pages beyond them are never shown, so none is built.
constexpr uint32_t kAtlasPageCells = 128;
constexpr int32_t kPage32Bytes = 256 * 256 * 4;
// Deflate cannot expand data by more than about 1032:1, so a chunk that declares more than that
// times its compressed size makes a claim its bytes cannot honour.
constexpr uint64_t kDeflateBestRatio = 1032;
// No chunk of a real level comes near this; it bounds what a chunk may keep even where no load
// budget is installed.
constexpr uint32_t kChunkCeiling = 256u << 20;
// A kept chunk's output may be rounded up to its growth step: its budget sets that aside too.
constexpr int64_t kChunkSlack = 4096;

// Inflates one zlib-wrapped chunk. `out` grows with what the data really gives, up to
// `declaredSize` (the chunk header's uncompressed size), so a lying header cannot make us
// allocate memory the data never fills. Returns 0 on success, a zlib error otherwise; on
// failure `out` holds what was produced. Without `keep` the chunk is only checked: `out` is
// a small window written over again and ends empty.
int inflateChunk(const uint8_t *input, uint32_t inputSize, uint32_t declaredSize, DynArray<uint8_t> &out,
                 bool keep = true);

// A chunk of a fourth/fifth-generation file as it lies in the stream: the two sizes, then the
// compressed bytes. Inflated only when its compressed size is not 0.
struct ChunkResult {
    uint32_t declaredSize = 0;   // uncompressed size from the header
    uint32_t compressedSize = 0; // compressed size from the header
    bool inflated = false;       // inflation ran
    int result = 0;              // inflateChunk's result when it ran
    bool tooBig = false;         // what was to be kept did not fit the load's memory budget
};
// Inflates the chunk at the stream's position and moves past it. The output is bounded by what
// the compressed bytes can honestly hold, not by the declared size; with `keep` at most
// `keepLimit` bytes are kept (and charged to the load's budget), while the chunk is still judged
// whole. Without `keep` the chunk is only checked.
ChunkResult readChunk(Stream &stream, DynArray<uint8_t> &out, bool keep = true,
                      uint32_t keepLimit = UINT32_MAX);

// The page count of a fourth/fifth-generation file: chunk B's declared size in 16-bit pages,
// at most the atlas's cells. Read from chunk B's header, which follows chunk A, without moving
// the stream (which stands at chunk A), so chunk A need not be kept beyond those pages.
uint32_t peekPageCount(const Stream &stream);

// Fills `texturePages` from a chunk of 32-bit BGRA pages with red and blue exchanged. At most
// `pageCount` pages, and never more than the chunk holds. With `releaseChunk` the chunk's
// storage is not used again: its memory goes back as the pages are built (its bytes read as
// zeros afterwards); without, it is kept for the chunks checked in it.
void buildPagesFromChunk(Level &level, DynArray<uint8_t> &chunkA, uint32_t pageCount, bool releaseChunk);

// Layouts: the standard first-generation layout (palette at the end) or the add-on one
// (palette after the sprite sequences).
void loadTR1(Level &level, Stream &stream, bool addOnLayout);
// generation 2 or 3.
void loadTR2(Level &level, Stream &stream, int generation);
// False when the file is refused (encrypted, hub, a chunk that does not inflate); the Level is
// then empty and `refusal` names the reason (the user sees only the first two as messages).
bool loadTR4(Level &level, Stream &stream, const char **refusal = nullptr);
void loadTR5(Level &level, Stream &stream);

// Helpers shared by the loaders.
// Reads a u32 count and that many 16-bit words into the animated-texture block; words beyond
// its 4096 are skipped so the following tables stay in place.
void readAnimatedTextures(Level &level, Stream &stream);
// Texture pages of 64 or 128 KiB each, as a block. An empty table is left unallocated: sizing
// it to 0 would still reserve a whole growth step of pages.
template <typename Page> void readPageBlock(Stream &stream, DynArray<Page> &pages, uint64_t count) {
    if (fittingCount(stream, count, (int64_t)sizeof(Page)) == 0) return;
    readWords(stream, pages, count);
}

// Skips `count` records of `size` bytes (a count that runs past the end just reaches the end).
void skipRecords(Stream &stream, uint64_t count, int64_t size);

// Table blocks read the same way by every generation (the record layout follows
// level.generation). Each reads its own u32 count first, except readRooms.
void readRooms(Level &level, Stream &stream, uint32_t count);
void readMeshBlocks(Level &level, Stream &stream);      // mesh data words, mesh pointers
void readAnimationBlocks(Level &level, Stream &stream); // animations .. frames
void readMovablesAndStatics(Level &level, Stream &stream);
void readTextureRects(Level &level, Stream &stream);
void readSprites(Level &level, Stream &stream); // sprite textures, sprite sequences
void readItems(Level &level, Stream &stream);
// Cameras, flyby cameras (fourth generation on), sound sources, boxes, overlaps and zones, which
// the viewer does not use; their record sizes follow the generation.
void skipCamerasSoundsAndBoxes(Stream &stream, int generation);
