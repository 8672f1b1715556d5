// Pieces the per-generation loaders share: the progress texts, zlib chunks and their pages,
// and the table blocks whose layout only differs by the record readers.
#include "level/loaders.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "level/chunk_inflate.h"
#include "level/linking.h"
#include "level/readers.h"

const char kLoadingTextures[] = "Loading Textures...";
const char kLoadingRooms[] = "Loading Rooms...";
const char kLoadingMeshes[] = "Loading Meshes...";
const char kLoadingAnimations[] = "Loading Animations...";
const char kLoadingItems[] = "Loading Items...";
const char kLinkingData[] = "Linking Data...";
const char kUploadingTextures[] = "Uploading Textures...";
const char kTr4Encrypted[] = "TR4 file is encrypted...";
const char kTr4Hub[] = "TR4 is hub file - cannot load...";
const char kTr4PagesBroken[] = "the 16-bit texture chunk does not inflate";
const char kTr4DataBroken[] = "the level data chunk does not inflate";
const char kLevelTooBig[] = "Level needs more memory than a file of its size may take - not loaded";
const char kOutOfMemory[] = "Out of memory while loading the level - not loaded";

namespace {

// One Z_FINISH step that behaves as if the whole declared output were there, while only
// allocating what the data really produces: whenever the output fills up before the declared
// size is reached it grows (doubling) and inflation continues where it stopped. Without `keep`
// the output is a window that is written over again (the chunk is only checked).
int inflateGrowing(z_stream &zs, uint32_t declaredSize, DynArray<uint8_t> &out, bool keep) {
    for (;;) {
        int result = inflate(&zs, Z_FINISH);
        uint32_t produced = (uint32_t)zs.total_out;
        if ((result == Z_BUF_ERROR || result == Z_OK) && zs.avail_out == 0 && produced < declaredSize) {
            if (!keep) {
                zs.next_out = out.data();
                zs.avail_out = (uInt)std::min<uint64_t>((uint64_t)out.count(), declaredSize - produced);
                continue;
            }
            uint32_t have = (uint32_t)out.count();
            uint64_t grown =
                std::min<uint64_t>(std::max<uint64_t>((uint64_t)have * 2, 1u << 16), declaredSize);
            out.setCount((int32_t)grown);
            zs.next_out = out.data() + produced;
            zs.avail_out = (uInt)(grown - produced);
            continue;
        }
        return result;
    }
}

// The fast path: the chunk inflated at once by libdeflate. The caller has already set the
// declared size aside (it is bounded by what the input can hold), so the output is sized to it
// in one step; storage that is never written is never touched, and an output that comes out
// much smaller than declared gives the rest back. Returns false (and leaves `out` empty) when
// libdeflate rejects the chunk for any reason, so the caller runs the zlib path and every
// result stays the one zlib gives, its recovery included.
bool inflateWhole(const uint8_t *input, uint32_t inputSize, uint32_t declaredSize, DynArray<uint8_t> &out) {
    // A chunk that declares more than its data can honestly hold gets the growing zlib path.
    if (declaredSize == 0 || declaredSize > (uint64_t)inputSize * kDeflateBestRatio + 64) return false;
    // One decompressor per thread: making one costs an allocation we would otherwise repeat
    // for every chunk.
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decompressor) return false;
    // Storage the buffer already has is reused (a chunk that is only checked goes where the
    // last one was): its pages are in memory already.
    if (out.capacity() > (int32_t)declaredSize) {
        out.setCount((int32_t)declaredSize);
    } else {
        out.clear();
        out.setCountForOverwrite((int32_t)declaredSize);
    }
    size_t produced = 0;
    libdeflate_result result =
        libdeflate_zlib_decompress(decompressor.get(), input, inputSize, out.data(), declaredSize, &produced);
    if (result != LIBDEFLATE_SUCCESS) {
        out.clear();
        return false;
    }
    constexpr size_t kShrinkAbove = 1u << 20;
    if (declaredSize - produced > kShrinkAbove) {
        DynArray<uint8_t> exact(0, out.growthStep(), 1);
        exact.setCountForOverwrite((int32_t)produced);
        if (produced > 0) std::memcpy(exact.data(), out.data(), produced);
        out = std::move(exact);
    }
    out.setCount((int32_t)produced);
    return true;
}

} // namespace

int inflateChunk(const uint8_t *input, uint32_t inputSize, uint32_t declaredSize, DynArray<uint8_t> &out,
                 bool keep) {
    // Our buffers are indexed by i32.
    if (declaredSize > (uint32_t)INT32_MAX - 4096) declaredSize = (uint32_t)INT32_MAX - 4096;
    if (keep && inflateWhole(input, inputSize, declaredSize, out)) return Z_OK;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.next_in = const_cast<Bytef *>(input); // zlib never writes through next_in
    zs.avail_in = inputSize;
    out.setCount(0);
    int result = inflateInit(&zs);
    if (result != Z_OK) return result;
    // Start with a guess from the input size (most chunks then fit at once), or with a window
    // of 64 KiB when nothing is kept.
    uint64_t guess = keep ? std::max<uint64_t>((uint64_t)inputSize * 4, 1u << 16) : 1u << 16;
    uint64_t first = std::min<uint64_t>(declaredSize, guess);
    out.setCount((int32_t)first);
    zs.next_out = out.data();
    zs.avail_out = (uInt)first;

    result = inflateGrowing(zs, declaredSize, out, keep);
    // A damaged stream gets one more try from the next sync point. A clean end is left alone:
    // searching the bytes after it would turn a stream followed by padding into an error.
    if (result != Z_OK && result != Z_STREAM_END) {
        inflateSync(&zs);
        result = inflateGrowing(zs, declaredSize, out, keep);
    }
    bool noInputLeft = zs.avail_in == 0;
    uint32_t produced = (uint32_t)zs.total_out;
    out.setCount(keep ? (int32_t)std::min<uint64_t>(produced, (uint64_t)out.count()) : 0);
    if (result == Z_STREAM_END) return inflateEnd(&zs);
    inflateEnd(&zs);
    if (result == Z_NEED_DICT || (result == Z_BUF_ERROR && noInputLeft)) return Z_DATA_ERROR;
    return result == Z_OK ? Z_BUF_ERROR : result;
}

namespace {

// The chunk's bytes from `input`, of which `kept` are kept. When the output fills what is kept
// while the chunk goes on, the cut is ours, not a fault of the chunk: the rest would only give
// pages that are never built, so it is neither inflated nor judged (a chunk of zeros can take
// seconds per megabyte of file to inflate whole).
int inflateKept(const uint8_t *input, uint32_t size, uint32_t bound, uint32_t kept, DynArray<uint8_t> &out) {
    int result = inflateChunk(input, size, kept, out, true);
    if (kept < bound && result != Z_OK && out.count() == (int32_t)kept) result = Z_OK;
    return result;
}

} // namespace

ChunkResult readChunk(Stream &stream, DynArray<uint8_t> &out, bool keep, uint32_t keepLimit) {
    ChunkResult chunk;
    stream.get(chunk.declaredSize);
    stream.get(chunk.compressedSize);
    // A chunk that is only checked may use the storage `out` holds; a kept one starts afresh.
    const int64_t heldBytes = keep ? 0 : chargedBytes(out);
    if (keep) releaseTable(out);
    // A truncated file gives the inflater what is there; it then fails for want of input.
    int32_t available = chunk.compressedSize <= (uint32_t)stream.remaining() ? (int32_t)chunk.compressedSize
                                                                             : stream.remaining();
    if (chunk.compressedSize != 0) {
        chunk.inflated = true;
        uint32_t bound =
            (uint32_t)std::min<uint64_t>(chunk.declaredSize, (uint64_t)available * kDeflateBestRatio + 1024);
        uint32_t kept = keep ? std::min(bound, keepLimit) : 0;
        if (kept > kChunkCeiling || !chargeMemory((int64_t)kept + kChunkSlack)) {
            refuseMemory();
            chunk.tooBig = true;
            chunk.result = Z_MEM_ERROR;
            stream.skip(chunk.compressedSize);
            return chunk;
        }
        DynArray<uint8_t> packed(0, 2048, 1);
        const uint8_t *input = nullptr;
        int32_t got = available;
        if (stream.memory) {
            input = stream.memory->data() + stream.position;
        } else if (sizeExactly(packed, available)) {
            got = stream.read(packed.data(), available);
            stream.skip(-(int64_t)got);
            input = packed.data();
        } else {
            got = 0;
        }
        if (kept > 0) {
            chunk.result = inflateKept(input, (uint32_t)got, bound, kept, out);
        } else if (out.capacity() > (int32_t)bound) {
            // A chunk that is only checked is inflated whole (several times faster than the
            // small window, with the same verdict) into the storage it was given.
            chunk.result = inflateChunk(input, (uint32_t)got, bound, out, true);
            out.setCount(0);
        } else if (chargeMemory((int64_t)bound + kChunkSlack)) {
            DynArray<uint8_t> scratch(0, 2048, 1);
            chunk.result = inflateChunk(input, (uint32_t)got, bound, scratch, true);
            returnMemory((int64_t)bound + kChunkSlack);
        } else {
            chunk.result = inflateChunk(input, (uint32_t)got, bound, out, false);
        }
        // What was set aside for the output becomes what it really holds.
        returnMemory((int64_t)kept + kChunkSlack + heldBytes);
        chargeMemory(chargedBytes(out));
        releaseTable(packed);
    }
    stream.skip(chunk.compressedSize);
    return chunk;
}

uint32_t peekPageCount(const Stream &stream) {
    if (!stream.memory) return 0;
    // A view of the same bytes: peeking must not move the stream nor mark it truncated.
    Stream view(*stream.memory);
    view.size = stream.size;
    view.seek(stream.position);
    view.skip(4);
    view.skip(view.value<uint32_t>());
    return std::min<uint32_t>(view.value<uint32_t>() >> 17, kAtlasPageCells);
}

namespace {

// Returns the memory of the whole memory pages within [begin, end) to the system; they read as
// zeros afterwards.
void giveBack(const uint8_t *begin, const uint8_t *end) {
    const uintptr_t pageSize = 4096;
    uintptr_t first = ((uintptr_t)begin + pageSize - 1) & ~(pageSize - 1);
    uintptr_t last = (uintptr_t)end & ~(pageSize - 1);
    if (last > first) madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

// Pages [from, to) of chunk A, with red and blue exchanged, into their allocated images.
void convertPages(Image *pages, const uint8_t *chunkA, int32_t from, int32_t to, bool release) {
    for (int32_t p = from; p < to; ++p) {
        const uint8_t *in = chunkA + (size_t)p * kPage32Bytes;
        uint8_t *out = pages[p].pixels.data();
        // Blue, green, red, alpha in the file; red, green, blue, alpha for the atlas.
        if constexpr (std::endian::native == std::endian::little) {
            // Two pixels at a time as one word: several times fewer steps than byte by byte.
            constexpr uint64_t kKeep = 0xFF00FF00FF00FF00u, kLow = 0x000000FF000000FFu;
            for (int32_t t = 0; t < kPage32Bytes; t += 8) {
                uint64_t v;
                std::memcpy(&v, in + t, 8);
                v = (v & kKeep) | ((v >> 16) & kLow) | ((v & kLow) << 16);
                std::memcpy(out + t, &v, 8);
            }
        } else {
            for (int32_t t = 0; t < kPage32Bytes; t += 4) {
                out[t] = in[t + 2];
                out[t + 1] = in[t + 1];
                out[t + 2] = in[t];
                out[t + 3] = in[t + 3];
            }
        }
        // A chunk released goes back as its pages are built (a few pages at a time: each call
        // costs a flush of the other core's view), so that it and its pages are not both held
        // whole.
        constexpr int32_t kGiveBackPages = 8;
        if (release && ((p - from + 1) % kGiveBackPages == 0 || p + 1 == to)) {
            const uint8_t *done = chunkA + (size_t)(p + 1) * kPage32Bytes;
            giveBack(done - (size_t)((p - from) % kGiveBackPages + 1) * kPage32Bytes, done);
        }
    }
}

} // namespace

void buildPagesFromChunk(Level &level, DynArray<uint8_t> &chunkA, uint32_t pageCount, bool releaseChunk) {
    // The page count comes from chunk B; chunk A may hold fewer pages. Only whole pages that
    // chunk A holds are built, and none beyond the atlas's cells.
    uint32_t held = (uint32_t)(chunkA.count() / kPage32Bytes);
    int32_t n = (int32_t)std::min({pageCount, held, kAtlasPageCells});
    int32_t first = level.texturePages.count();
    if (n == 0 || !sizeExactly(level.texturePages, first + n)) return;
    // The images are made here, under this thread's budget; a page the budget refuses ends
    // the pages (and the load is refused).
    int32_t made = 0;
    while (made < n && makePage32(level.texturePages[first + made], (uint32_t)made))
        ++made;
    Image *pages = level.texturePages.data() + first;
    // Writing fresh memory costs as much as the conversion itself: both cores share it.
    int32_t half = made;
    std::thread other;
    if (made >= 2 && secondThreadFits(level)) {
        try {
            other = std::thread(convertPages, pages, chunkA.data(), made / 2, made, releaseChunk);
            half = made / 2;
        } catch (const std::system_error &) {
        }
    }
    convertPages(pages, chunkA.data(), 0, half, releaseChunk);
    if (other.joinable()) other.join();
}

void readAnimatedTextures(Level &level, Stream &stream) {
    uint32_t count = stream.value<uint32_t>();
    uint32_t held = std::min<uint32_t>(count, kAnimatedTextureWords);
    int32_t got = stream.read(level.animatedTextures, (int64_t)held * 2);
    level.animatedTextureCount = got / 2;
    // Words beyond the area are skipped so that the tables after them are read in place.
    stream.skip((int64_t)(count - held) * 2);
}

void skipRecords(Stream &stream, uint64_t count, int64_t size) {
    // Anything past the end just reaches the end.
    uint64_t bytes = count * (uint64_t)size;
    stream.skip(bytes > (uint64_t)INT32_MAX ? (int64_t)INT32_MAX : (int64_t)bytes);
}

void readRooms(Level &level, Stream &stream, uint32_t count) {
    int generation = level.generation;
    // Every room starts with 20 fixed bytes, so a count that cannot fit is cut before allocating.
    readRecords(stream, level.rooms, count, 20,
                [generation](Stream &s, Room &room) { readRoom(s, room, generation); });
}

void readMeshBlocks(Level &level, Stream &stream) {
    readWords(stream, level.meshData, (uint64_t)stream.value<uint32_t>() * 2);
    readWords(stream, level.meshPointers, stream.value<uint32_t>());
}

void readAnimationBlocks(Level &level, Stream &stream) {
    int generation = level.generation;
    readRecords(stream, level.animations, stream.value<uint32_t>(), animationSize(generation),
                [generation](Stream &s, Animation &a) { readAnimation(s, a, generation); });
    readRecords(stream, level.stateChanges, stream.value<uint32_t>(), kStateChangeSize, readStateChange);
    readRecords(stream, level.animDispatches, stream.value<uint32_t>(), kAnimDispatchSize, readAnimDispatch);
    readWords(stream, level.animCommands, stream.value<uint32_t>());
    readWords(stream, level.meshTrees, stream.value<uint32_t>());
    readWords(stream, level.frames, stream.value<uint32_t>());
}

void readMovablesAndStatics(Level &level, Stream &stream) {
    int generation = level.generation;
    readRecords(stream, level.movables, stream.value<uint32_t>(), movableSize(generation),
                [generation](Stream &s, Movable &m) { readMovable(s, m, generation); });
    readRecords(stream, level.meshLinks, stream.value<uint32_t>(), kMeshLinkSize, readMeshLink);
}

void readTextureRects(Level &level, Stream &stream) {
    int generation = level.generation;
    readRecords(stream, level.textureRects, stream.value<uint32_t>(), textureRectSize(generation),
                [generation](Stream &s, TextureRect &r) { readTextureRect(s, r, generation); });
}

void readSprites(Level &level, Stream &stream) {
    readRecords(stream, level.spriteTextures, stream.value<uint32_t>(), kSpriteTextureSize,
                readSpriteTexture);
    readRecords(stream, level.spriteSequences, stream.value<uint32_t>(), kSpriteSequenceSize,
                readSpriteSequence);
}

void readItems(Level &level, Stream &stream) {
    int generation = level.generation;
    const int32_t countAt = stream.position;
    const bool whole = readRecords(stream, level.items, stream.value<uint32_t>(), itemSize(generation),
                                   [generation](Stream &s, Item &item) { readItem(s, item, generation); });
    // A save splices its items in here: only a list read whole is a place to splice into.
    level.source.itemCountAt = whole && !stream.truncated ? countAt : -1;
}

void skipCamerasSoundsAndBoxes(Stream &stream, int generation) {
    skipRecords(stream, stream.value<uint32_t>(), 16);                      // cameras
    if (generation >= 4) skipRecords(stream, stream.value<uint32_t>(), 40); // flyby cameras
    skipRecords(stream, stream.value<uint32_t>(), 16);                      // sound sources
    // The first generation's boxes hold 32-bit bounds and its zones fewer kinds of mover.
    const int64_t boxSize = generation == 1 ? 20 : 8, zoneSize = generation == 1 ? 12 : 20;
    uint32_t boxes = stream.value<uint32_t>();
    skipRecords(stream, boxes, boxSize);
    skipRecords(stream, stream.value<uint32_t>(), 2); // overlaps
    skipRecords(stream, boxes, zoneSize);
}
