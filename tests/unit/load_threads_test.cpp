// Fourth- and fifth-generation files loaded with their chunks inflated on two threads and on
// one: honest, broken and lying files alike must end the same way with the same tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/loaders.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;

namespace {

// FNV-1a over a table's bytes: a change anywhere in it changes the sum.
template <typename T> uint64_t sum(const DynArray<T> &table, uint64_t h = 1469598103934665603u) {
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(table.data());
    for (size_t i = 0; i < (size_t)table.count() * sizeof(T); ++i)
        h = (h ^ bytes[i]) * 1099511628211u;
    return h ^ (uint64_t)table.count();
}

// What a load leaves: its outcome, its status text and the tables the chunks fill.
struct Loaded {
    bool loaded = false;
    std::string message, status;
    int32_t rooms = 0, items = 0, meshes = 0, pageCount = 0, levelDataAt = 0, itemCountAt = 0;
    uint64_t pages = 0, tables = 0;
    bool operator==(const Loaded &) const = default;
};

Loaded load(const std::string &name, const std::vector<uint8_t> &bytes, bool twoThreads) {
    auto level = newLevel();
    level->inflateOnTwoThreads = twoThreads;
    LoadOutcome outcome = loadNamed(*level, name, bytes);
    Loaded l;
    l.loaded = outcome.loaded;
    l.message = outcome.message ? outcome.message : "";
    l.status = testProgress.text.load() ? testProgress.text.load() : "";
    l.rooms = roomCount(*level), l.items = level->items.count(), l.meshes = level->meshes.count();
    l.pageCount = level->texturePageCount;
    l.levelDataAt = level->source.levelDataAt, l.itemCountAt = level->source.itemCountAt;
    for (const Image &page : level->texturePages)
        l.pages = sum(page.pixels, l.pages);
    l.tables = sum(level->meshData, sum(level->floorData, sum(level->frames, sum(level->meshPointers))));
    return l;
}

struct ThreadCase {
    const char *name;
    Format format;
    levelgen::Breakage breakage;
};

levelgen::Breakage broken(char badChunk) {
    levelgen::Breakage b;
    b.badChunk = badChunk;
    return b;
}
levelgen::Breakage empty(char chunk, uint32_t declared = 0) {
    levelgen::Breakage b;
    b.emptyChunk = chunk, b.emptyChunkDeclared = declared;
    return b;
}
levelgen::Breakage zeroPages(uint32_t pages) {
    levelgen::Breakage b;
    b.zeroPages = pages;
    return b;
}
levelgen::Breakage hugePages() {
    levelgen::Breakage b;
    b.hugeCount = "pages";
    return b;
}

TEST(TwoThreadLoad, EndsAsOneThreadLoadEnds) {
    const ThreadCase cases[] = {
        {"tr4", Format::TR4, {}},
        {"trc", Format::TRC, {}},
        {"tr4 chunk A broken", Format::TR4, broken('A')},
        {"tr4 chunk B broken", Format::TR4, broken('B')},
        {"tr4 chunk C broken", Format::TR4, broken('C')},
        {"tr4 chunk D broken", Format::TR4, broken('D')},
        {"trc chunk B broken", Format::TRC, broken('B')},
        {"tr4 chunk B empty", Format::TR4, empty('B')},
        {"tr4 chunk D empty", Format::TR4, empty('D')},
        {"tr4 empty chunk C claims 1 GB", Format::TR4, empty('C', 1u << 30)},
        {"tr4 chunk B claims 4 more pages", Format::TR4, hugePages()},
        {"tr4 zero pages", Format::TR4, zeroPages(300)},
        {"trc zero pages", Format::TRC, zeroPages(300)},
    };
    for (const ThreadCase &c : cases) {
        SCOPED_TRACE(c.name);
        levelgen::Layout layout;
        const std::vector<uint8_t> whole =
            levelgen::writeLevel(levelgen::demoLevel(), c.format, c.breakage, &layout);
        const std::string name = std::string("threads") + levelgen::extensionFor(c.format);
        Loaded one = load(name, whole, false);
        EXPECT_EQ(load(name, whole, true), one);
        if (c.breakage.badChunk == 0 && c.breakage.emptyChunk == 0 && c.breakage.zeroPages == 0 &&
            c.breakage.hugeCount.empty()) {
            EXPECT_TRUE(one.loaded);
        }
        // Cut inside each chunk: the chunks before the cut are the second thread's, the cut one
        // and those after it are read in their turn.
        for (const char *chunk : {"chunkB", "chunkC", "chunkD"}) {
            if (!layout.count(chunk)) continue;
            for (size_t into : {(size_t)4, (size_t)20}) {
                std::vector<uint8_t> cut(whole.begin(), whole.begin() + (long)(layout.at(chunk) + into));
                EXPECT_EQ(load(name, cut, true), load(name, cut, false)) << chunk << " + " << into;
            }
        }
    }
}

} // namespace
