// Saving an edited level: splices of the edited records into the loaded file's bytes, and the
// check that the result loads back as the level that was shown.
#include "level/level_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "level/load_driver.h"
#include "level/loaders.h"
#include "level/readers.h"

// Writes an edited level by changing only the bytes its edits touch. writeEditedLevel turns the
// history's current values into splices against the loaded file or, for the fourth generation,
// against its inflated level-data chunk, which is then packed again and put back in its place. The
// result is loaded afresh and compared with a load of the original bytes and with the history
// before the caller gets it. The splices rely on the offsets noted at load time, so the source
// bytes and those offsets must belong to the same file. The refusal functions at the end let a
// placement be turned down before it makes a level that cannot be saved.
const char kSaveNothingLoaded[] = "No level is loaded - nothing to save";
const char kSaveItemsCut[] = "The item list of this file is cut short - its items cannot be saved";
const char kSaveStaticsCut[] = "A room's static list in this file is cut short - its statics cannot be saved";
const char kSaveLevelDataBroken[] = "The level data of this file cannot be read again - not saved";
const char kSaveTooBig[] = "The edited level would be too big to save";
const char kSaveReadsDifferently[] = "The saved level would not load as it is shown - not saved";

namespace {

constexpr int kTrcGeneration = 5;
// A u16 static count and our i32 buffers bound what a list may grow to.
constexpr int64_t kMaxSavedBytes = INT32_MAX - (1 << 20);

void put(std::string &out, const void *value, size_t size) { out.append((const char *)value, size); }
// The width written is that of the argument's type, so callers pass fields of the exact file type
// or cast, as with the counts and chunk sizes.
template <typename T> void put(std::string &out, T value) { put(out, &value, sizeof value); }

// The records in the layouts the readers read them in.
std::string itemRecord(const ItemFields &f, int generation) {
    // Comes to 24 bytes from generation 2 on and 22 in generation 1, which has no second
    // intensity. The length must equal itemSize for the generation, since spliceList compares and
    // replaces that many bytes.
    std::string r;
    put(r, f.typeId), put(r, f.room), put(r, f.x), put(r, f.y), put(r, f.z);
    put(r, f.angle), put(r, f.intensity1);
    if (generation >= 2) put(r, f.intensity2);
    put(r, f.flags);
    return r;
}

std::string staticRecord(const StaticFields &f, int generation) {
    // Adds up to 20 bytes, or 18 in generation 1; roomStaticSize has to agree.
    std::string r;
    put(r, f.x), put(r, f.y), put(r, f.z), put(r, f.rotation), put(r, f.intensity1);
    if (generation >= 2) put(r, f.intensity2);
    put(r, f.meshId);
    return r;
}

// With `removed` 0 the bytes are inserted; with `removed` equal to their length they overwrite and
// nothing after them moves.
struct Splice {
    int64_t at = 0;      // where in the level data
    int64_t removed = 0; // bytes replaced there
    std::string bytes;
};

template <typename T> bool readAt(const std::string &data, int64_t at, T &value) {
    // Works in 64 bits so the end of the read cannot wrap, and copies with memcpy because an
    // offset in the file need not be aligned for T.
    if (at < 0 || at + (int64_t)sizeof value > (int64_t)data.size()) return false;
    std::memcpy(&value, data.data() + at, sizeof value);
    return true;
}

// Splices for one list: records written over where they changed, records past the file's
// count appended after the last one, and the count. `current(i)` gives record i's bytes when
// an edit touched it, else an empty string; records past the file's count must all be given.
template <typename Count, typename Current>
bool spliceList(const std::string &data, int64_t countAt, int64_t recordSize, int64_t total, Current current,
                std::vector<Splice> &splices) {
    Count fileCount = 0;
    if (!readAt(data, countAt, fileCount)) return false;
    const int64_t first = countAt + (int64_t)sizeof(Count);
    // The file's whole list must lie inside the data before any record is compared. A total below
    // the file's count is refused, as records are only overwritten or appended here, and so is one
    // the count field cannot hold.
    if (first + (int64_t)fileCount * recordSize > (int64_t)data.size() || total < fileCount ||
        total > (int64_t)std::numeric_limits<Count>::max())
        return false;
    for (int64_t i = 0; i < fileCount; ++i) {
        std::string record = current(i);
        if (record.empty()) continue;
        // A record edited and then put back to its old values compares equal and makes no splice,
        // which lets writeEditedLevel return the file unchanged.
        if (std::memcmp(record.data(), data.data() + first + i * recordSize, (size_t)recordSize) != 0)
            splices.push_back({first + i * recordSize, recordSize, record});
    }
    if (total == fileCount) return true;
    // With a u32 count at 100, 24-byte records, 3 in the file and 5 in total, the records start at
    // 104, the two new ones go in at 104 + 72 = 176, and `bytes` grows to 48.
    Splice added{first + (int64_t)fileCount * recordSize, 0, {}};
    for (int64_t i = fileCount; i < total; ++i) {
        std::string record = current(i);
        // An empty record here means the history has no value for an added index; writing the
        // raised count without its bytes would make the reader take what follows as a record.
        if ((int64_t)record.size() != recordSize) return false;
        added.bytes += record;
    }
    std::string count;
    put(count, (Count)total);
    splices.push_back({countAt, (int64_t)sizeof(Count), count});
    splices.push_back(added);
    return true;
}

bool spliceEdits(const Level &level, const std::string &data, std::vector<Splice> &splices,
                 const char **reason) {
    const EditHistory &h = level.history;
    const int generation = level.generation;
    // An empty map leaves the list alone, so a file whose item list is cut short can still be
    // saved when only statics were edited.
    if (!h.items.empty()) {
        const int64_t size = itemSize(generation);
        auto current = [&](int64_t i) {
            auto found = h.items.find((int32_t)i);
            return found == h.items.end() ? std::string() : itemRecord(found->second, generation);
        };
        if (level.source.itemCountAt < 0 || !spliceList<uint32_t>(data, level.source.itemCountAt, size,
                                                                  level.items.count(), current, splices)) {
            *reason = kSaveItemsCut;
            return false;
        }
    }
    for (auto at = h.statics.begin(); at != h.statics.end();) {
        const int32_t room = at->first.first;
        // Keys are ordered by room, then index, so this finds the first static of any later room.
        // The whole room is handled in one spliceList call, which keeps its count from being
        // spliced twice.
        auto next = h.statics.lower_bound({room + 1, INT32_MIN});
        if (generation == kTrcGeneration || !level.rooms.inRange(room) || level.rooms[room].staticsAt < 0) {
            *reason = kSaveStaticsCut;
            return false;
        }
        auto current = [&](int64_t i) {
            auto found = h.statics.find({room, (int32_t)i});
            return found == h.statics.end() ? std::string() : staticRecord(found->second, generation);
        };
        if (!spliceList<uint16_t>(data, level.rooms[room].staticsAt, roomStaticSize(generation),
                                  level.rooms[room].statics.count(), current, splices)) {
            *reason = kSaveStaticsCut;
            return false;
        }
        at = next;
    }
    return true;
}

bool applySplices(const std::string &data, std::vector<Splice> &splices, std::string &out) {
    // The splices arrive list by list, and a list's count comes after its overwritten records
    // although it lies before them; the copy below needs ascending offsets. Being stable, the sort
    // keeps splices at the same offset in the order they were made.
    std::stable_sort(splices.begin(), splices.end(),
                     [](const Splice &a, const Splice &b) { return a.at < b.at; });
    // One added 24-byte item gives 24: the new record counts in full, and the count's 4 bytes
    // replace 4.
    int64_t grown = 0;
    for (const Splice &s : splices)
        grown += (int64_t)s.bytes.size() - s.removed;
    if ((int64_t)data.size() + grown > kMaxSavedBytes) return false;
    out.clear();
    out.reserve((size_t)((int64_t)data.size() + grown));
    int64_t from = 0;
    for (const Splice &s : splices) {
        if (s.at < from) return false; // two lists overlap: a layout a clean file never has
        // `from` is the first source byte not yet copied or replaced, so each round copies the
        // untouched gap, then the new bytes, then skips what they replace.
        out.append(data, (size_t)from, (size_t)(s.at - from));
        out += s.bytes;
        from = s.at + s.removed;
    }
    out.append(data, (size_t)from, std::string::npos);
    return true;
}

// The fourth generation's level data: the chunk's two sizes and its bytes inflated again.
bool inflateLevelData(const LevelSource &src, std::string &data, uint32_t &compressedSize) {
    uint32_t declared = 0;
    const int64_t at = src.levelDataAt;
    // The 8 bytes are the two u32 sizes ahead of the packed bytes; with them known to be inside
    // the file, the subtraction below cannot wrap.
    if (at < 0 || at + 8 > src.bytes.count()) return false;
    std::memcpy(&declared, src.bytes.data() + at, 4);
    std::memcpy(&compressedSize, src.bytes.data() + at + 4, 4);
    if (compressedSize > (uint64_t)src.bytes.count() - (uint64_t)at - 8) return false;
    // The declared size is capped by what that many compressed bytes could inflate to, so a wrong
    // header cannot ask for an output far larger than the chunk could fill.
    const uint64_t bound = std::min<uint64_t>(declared, (uint64_t)compressedSize * kDeflateBestRatio + 1024);
    DynArray<uint8_t> inflated(0, 2048, 1);
    if (inflateChunk(src.bytes.data() + at + 8, compressedSize, (uint32_t)bound, inflated) != 0) return false;
    data.assign((const char *)inflated.data(), (size_t)inflated.count());
    return true;
}

bool deflateLevelData(const LevelSource &src, uint32_t oldCompressed, const std::string &data,
                      std::string &out) {
    // compressBound gives room enough for the worst case in one call. compress2 takes packedSize
    // as the capacity and leaves the real length in it, so only that many bytes of `packed` are
    // used below.
    uLongf packedSize = compressBound((uLong)data.size());
    std::string packed(packedSize, '\0');
    if (compress2((Bytef *)packed.data(), &packedSize, (const Bytef *)data.data(), (uLong)data.size(),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    // `after` skips the old header and old packed bytes: a chunk at 1000 with 500 compressed bytes
    // ends at 1508. The old compressed size must be used here, since the new one says nothing
    // about the loaded file.
    const int64_t at = src.levelDataAt, after = at + 8 + oldCompressed;
    out.assign((const char *)src.bytes.data(), (size_t)at);
    // Uncompressed size first, then compressed, the order inflateLevelData reads them in.
    put(out, (uint32_t)data.size());
    put(out, (uint32_t)packedSize);
    out.append(packed.data(), packedSize);
    out.append((const char *)src.bytes.data() + after, (size_t)(src.bytes.count() - after));
    return (int64_t)out.size() <= kMaxSavedBytes;
}

// The tables the edits never touch, compared between two loads: what a splice in the wrong
// place would shift or cut.
template <typename T> bool sameTable(const DynArray<T> &a, const DynArray<T> &b) {
    // The bytes are compared raw, so T should be a plain type without padding, as the integer
    // tables passed here are. Empty tables skip memcmp, which may not be given a null pointer.
    return a.count() == b.count() &&
           (a.count() == 0 || std::memcmp(a.data(), b.data(), sizeof(T) * a.count()) == 0);
}

bool sameUntouchedTables(const Level &a, const Level &b) {
    // These counts are checked first because the loops below index both levels by the count of
    // `a`. Items and static counts are absent on purpose of the check: they may differ after a
    // placement and are compared in loadsAsShown.
    if (a.generation != b.generation || a.rooms.count() != b.rooms.count() ||
        a.roomsTRC.count() != b.roomsTRC.count() || a.meshes.count() != b.meshes.count() ||
        a.textureRects.count() != b.textureRects.count() || a.movables.count() != b.movables.count() ||
        a.animations.count() != b.animations.count() ||
        a.spriteTextures.count() != b.spriteTextures.count() ||
        a.spriteSequences.count() != b.spriteSequences.count() ||
        a.meshLinks.count() != b.meshLinks.count() || a.texturePageCount != b.texturePageCount ||
        a.animatedTextureCount != b.animatedTextureCount)
        return false;
    if (!sameTable(a.floorData, b.floorData) || !sameTable(a.meshData, b.meshData) ||
        !sameTable(a.meshPointers, b.meshPointers) || !sameTable(a.frames, b.frames) ||
        !sameTable(a.meshTrees, b.meshTrees) || !sameTable(a.animCommands, b.animCommands) ||
        !sameTable(a.keyframeOffsets, b.keyframeOffsets))
        return false;
    for (int32_t r = 0; r < a.rooms.count(); ++r) {
        const Room &x = a.rooms[r], &y = b.rooms[r];
        // Rooms are read one after another, so a splice that shifts the data would disturb the
        // fields and counts of the rooms behind it.
        if (x.x != y.x || x.z != y.z || x.geometry.vertices.count() != y.geometry.vertices.count() ||
            x.geometry.faces.count() != y.geometry.faces.count() || x.sectors.count() != y.sectors.count() ||
            x.portals.count() != y.portals.count() || x.lights.count() != y.lights.count() ||
            x.alternateRoom != y.alternateRoom || x.flags != y.flags || x.trailingBytes != y.trailingBytes)
            return false;
    }
    for (int32_t r = 0; r < a.roomsTRC.count(); ++r)
        if (a.roomsTRC[r].statics.count() != b.roomsTRC[r].statics.count() ||
            a.roomsTRC[r].sectors.count() != b.roomsTRC[r].sectors.count())
            return false;
    for (int32_t m = 0; m < a.movables.count(); ++m)
        if (a.movables[m].objectId != b.movables[m].objectId ||
            a.movables[m].animation != b.movables[m].animation)
            return false;
    return true;
}

// The saved bytes load as the file with exactly the edits: every item and static as the
// history holds it (or as the file has it when no edit touched it), every other table the same.
bool loadsAsShown(const Level &level, const std::string &saved) {
    auto original = std::make_unique<Level>(), reloaded = std::make_unique<Level>();
    // Each load works on a buffer of its own, so the level's source bytes remain as they were for
    // the next save.
    DynArray<uint8_t> before(level.source.bytes), after(0, 2048, 1);
    after.setCountForOverwrite((int32_t)saved.size());
    if (!saved.empty()) std::memcpy(after.data(), saved.data(), saved.size());
    if (!runLoadDriverOnBuffer(*original, before, level.source.upperPath).loaded ||
        !runLoadDriverOnBuffer(*reloaded, after, level.source.upperPath).loaded)
        return false;
    if (!sameUntouchedTables(*original, *reloaded)) return false;
    const EditHistory &h = level.history;
    if (reloaded->items.count() != level.items.count()) return false;
    for (int32_t i = 0; i < reloaded->items.count(); ++i) {
        // The history's value wins, then the original file's. An index past the original list must
        // have a history entry, as a placed item has no other source; without one the save is
        // refused.
        auto found = h.items.find(i);
        ItemFields want;
        if (found != h.items.end())
            want = found->second;
        else if (original->items.inRange(i))
            want = itemFields(original->items[i]);
        else
            return false;
        if (!(itemFields(reloaded->items[i]) == want)) return false;
    }
    for (int32_t r = 0; r < reloaded->rooms.count(); ++r) {
        const DynArray<RoomStatic> &got = reloaded->rooms[r].statics;
        if (got.count() != level.rooms[r].statics.count()) return false;
        for (int32_t s = 0; s < got.count(); ++s) {
            auto found = h.statics.find({r, s});
            StaticFields want;
            if (found != h.statics.end())
                want = found->second;
            else if (original->rooms[r].statics.inRange(s))
                want = staticFields(original->rooms[r].statics[s]);
            else
                return false;
            if (!(staticFields(got[s]) == want)) return false;
        }
    }
    return true;
}

} // namespace

// `out` is assigned only on success, so after a failure the caller's string is untouched and
// `reason` names the cause; on success `reason` is null. A caller that does not want the reason
// may pass null.
bool writeEditedLevel(const Level &level, std::string &out, const char **reason) {
    const LevelSource &src = level.source;
    const char *ignored = nullptr;
    if (!reason) reason = &ignored;
    *reason = nullptr;
    if (src.bytes.count() == 0) {
        *reason = kSaveNothingLoaded;
        return false;
    }
    const std::string file((const char *)src.bytes.data(), (size_t)src.bytes.count());
    const bool chunked = level.generation == 4;
    std::string data;
    uint32_t compressedSize = 0;
    std::vector<Splice> splices;
    // Without any noted value nothing is inflated or spliced, and the file goes out byte for byte.
    if (!level.history.items.empty() || !level.history.statics.empty()) {
        if (chunked && !inflateLevelData(src, data, compressedSize)) {
            *reason = kSaveLevelDataBroken;
            return false;
        }
        // In the fourth generation the offsets count from the start of the inflated data, so
        // handing over `file` there would patch the wrong bytes.
        if (!spliceEdits(level, chunked ? data : file, splices, reason)) return false;
    }
    // Edits that were all undone, or that put back what the file holds, change no byte.
    if (splices.empty()) {
        out = file;
        return true;
    }
    std::string edited, spliced;
    // Fourth-generation splices go to `spliced`, which is then packed into `edited`; for the
    // others `edited` is the spliced file itself. Either way `edited` ends up as a complete file.
    if (!applySplices(chunked ? data : file, splices, chunked ? spliced : edited) ||
        (chunked && !deflateLevelData(src, compressedSize, spliced, edited))) {
        *reason = kSaveTooBig;
        return false;
    }
    if (!loadsAsShown(level, edited)) {
        *reason = kSaveReadsDifferently;
        return false;
    }
    out = std::move(edited);
    return true;
}

const char kPlaceItemsCut[] = "The item list of this file is cut short - no item can be added";
const char kPlaceStaticTrc[] = "Fifth-generation rooms keep their statics in a layout that takes no new ones";
const char kPlaceStaticsCut[] = "This room's static list is cut short in its file - no static can be added";
const char kPlaceStaticsFull[] = "This room's static list is full";

// Null means the placement may go ahead; otherwise the text is static and need not be freed or
// copied.
const char *itemPlacementRefusal(const Level &level) {
    // A level put together in memory has no file to fit.
    if (level.source.bytes.count() > 0 && level.source.itemCountAt < 0) return kPlaceItemsCut;
    return nullptr;
}

const char *staticPlacementRefusal(const Level &level, int32_t room) {
    if (level.generation == kTrcGeneration) return kPlaceStaticTrc;
    // A room outside the table gives no reason here, so null does not prove that the room exists.
    if (!level.rooms.inRange(room)) return nullptr;
    if (level.source.bytes.count() > 0 && level.rooms[room].staticsAt < 0) return kPlaceStaticsCut;
    // The count before the list is a u16.
    if (level.rooms[room].statics.count() >= 0xFFFF) return kPlaceStaticsFull;
    return nullptr;
}
