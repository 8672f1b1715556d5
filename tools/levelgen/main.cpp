// levelgen command line: writes the demo levels, or one level in one layout (tests, benchmarks).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "levelgen/levelgen.h"

namespace {

// Dispatches on the first argument: list the formats, write the demo set, write one hostile file,
// or write one level with options. For the last, the options only fill a Breakage and some local
// flags; after all are parsed, the level is built, adjusted and written. The exit status is 0 on
// success, 1 when writing fails and 2 for bad arguments. Messages go to stderr, while the hostile
// and write commands print the path they wrote on stdout, which tells a script the final name
// after --wrong-ext.
int usage() {
    std::fputs("usage: levelgen demo OUTDIR\n"
               "       levelgen write FORMAT OUT [options]\n"
               "       levelgen hostile KIND SCALE OUT\n"
               "       levelgen formats\n"
               "KIND: zero-pages empty-chunk-b empty-rooms mesh-pointers trc-rooms (SCALE: pages, rooms\n"
               "      or pointers; a file that asks a careless loader for far more memory than it takes)\n"
               "FORMAT: phd tub phd38 tr2 tr3_38 tr3_34 tr4 trc\n"
               "options:\n"
               "  --demo | --tiny | --large [PAGES ROOMS MESHES ITEMS]   level to write (default --demo)\n"
               "  --no-items     leave the items out (no character to walk)\n"
               "  --truncate N            cut the file after N bytes\n"
               "  --break-chunk A|B|C|D   a chunk that does not inflate (tr4, trc)\n"
               "  --empty-chunk A|B|C|D   a chunk with compressed size 0 (tr4, trc)\n"
               "  --huge-count TABLE      write TABLE's count as 0xFFFFFFF0 (rooms, items, animations, ...)\n"
               "  --bad-indices           write indices past their tables (faces, meshes, animations, ...)\n"
               "  --big-room              trc: first room's data size above 65535 bytes\n"
               "  --wrong-room-size       trc: first room's data size off by 16\n"
               "  --wrong-ext             replace OUT's extension by one that does not fit the bytes\n",
               stderr);
    return 2;
}

// Accepts the string only if strtoll consumes all of it and at least one digit was read, so "" and
// "12x" fail. Base 0 also takes hex and octal: "0x10" is 16 and "010" is 8. Overflow is not
// reported but clamped to the long long limits, so callers check ranges themselves. out is written
// even on failure.
bool number(const char *s, long long &out) {
    char *end = nullptr;
    out = std::strtoll(s, &end, 0);
    return end && *end == 0 && end != s;
}

} // namespace

int main(int argc, char **argv) {
    using namespace levelgen;
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h") {
        // The return value is dropped on purpose: help that was asked for exits with 0, not 2.
        usage();
        return 0;
    }
    if (cmd == "formats") {
        for (Format f : allFormats())
            std::printf("%s\t%s\tgeneration %d\n", formatName(f).c_str(), extensionFor(f).c_str(),
                        generationOf(f));
        return 0;
    }
    if (cmd == "demo") {
        if (argc != 3) return usage();
        std::string error;
        if (!writeDemo(argv[2], &error)) {
            std::fprintf(stderr, "levelgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (cmd == "hostile") {
        Hostile kind;
        long long scale;
        // The checks run left to right, so argv is read only once argc is known and scale is
        // compared only after number has set it. The upper bound keeps the uint32_t cast below
        // from losing bits.
        if (argc != 5 || !parseHostile(argv[2], kind) || !number(argv[3], scale) || scale < 0 ||
            scale > 0xFFFFFFFFll)
            return usage();
        std::string error;
        if (!writeFile(argv[4], writeHostile(kind, uint32_t(scale)), &error)) {
            std::fprintf(stderr, "levelgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", argv[4]);
        return 0;
    }
    // Any command not handled above ends here, as does write without both FORMAT and OUT.
    if (cmd != "write" || argc < 4) return usage();
    Format format;
    if (!parseFormat(argv[2], format)) {
        std::fprintf(stderr, "levelgen: unknown format '%s'\n", argv[2]);
        return 2;
    }
    std::string out = argv[3];
    Breakage brk;
    enum { Demo, Tiny, Large } which = Demo;
    long long large[4] = {64, 150, 400, 2000};
    bool bigRoom = false, wrongExt = false, noItems = false;
    for (int i = 4; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own i, so the value is not parsed again as an option. Returns null
        // when the option is the last argument.
        auto arg = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--demo") {
            which = Demo;
        } else if (a == "--tiny") {
            which = Tiny;
        } else if (a == "--no-items") {
            noItems = true;
        } else if (a == "--large") {
            which = Large;
            // Takes up to four numbers and stops at the first argument that is not one, leaving it
            // for the outer loop. "--large 8 20 --no-items" sets 8 pages and 20 rooms and keeps
            // 400 meshes and 2000 items.
            for (int k = 0; k < 4 && i + 1 < argc; ++k) {
                long long v;
                if (!number(argv[i + 1], v)) break;
                large[k] = v;
                ++i;
            }
        } else if (a == "--truncate") {
            const char *v = arg();
            long long n;
            if (!v || !number(v, n) || n < 0) return usage();
            brk.truncateAt = size_t(n);
        } else if (a == "--break-chunk" || a == "--empty-chunk") {
            const char *v = arg();
            // The length test must come first: strchr also finds the terminating zero, so an empty
            // argument would otherwise pass as a chunk letter.
            if (!v || std::strlen(v) != 1 || !std::strchr("ABCD", v[0])) return usage();
            (a == "--break-chunk" ? brk.badChunk : brk.emptyChunk) = v[0];
        } else if (a == "--huge-count") {
            const char *v = arg();
            if (!v) return usage();
            // The table name is stored without a check here, so a misspelt one is not rejected
            // during parsing.
            brk.hugeCount = v;
        } else if (a == "--bad-indices") {
            brk.badIndices = bad::All;
        } else if (a == "--big-room") {
            bigRoom = true;
        } else if (a == "--wrong-room-size") {
            brk.trcWrongRoomSize = true;
        } else if (a == "--wrong-ext") {
            wrongExt = true;
        } else {
            std::fprintf(stderr, "levelgen: unknown option '%s'\n", a.c_str());
            return usage();
        }
    }
    // Runs before the casts to int below, so clamped or negative input never reaches largeLevel.
    // The defaults pass, so this has no effect on the other levels.
    for (long long v : large)
        if (v < 0 || v > 100000) return usage();
    LevelDesc level = which == Tiny ? tinyLevel()
                      : which == Large
                          ? largeLevel(int(large[0]), int(large[1]), int(large[2]), int(large[3]))
                          : demoLevel();
    // 70000 trailing bytes alone push the room's data size past 65535, the largest 16-bit value.
    // Only generation 5 has this field.
    if (bigRoom && !level.rooms.empty()) level.rooms[0].trcTrailingBytes = 70000;
    if (noItems) level.items.clear(); // no character: the view stays with the free camera
    if (wrongExt) {
        size_t dot = out.find_last_of('.');
        size_t slash = out.find_last_of('/');
        // A dot counts as the start of an extension only after the last slash. For TR4,
        // "out/demo.tr4" becomes "out/demo.trc", while "out.d/demo" keeps its directory and
        // becomes "out.d/demo.trc".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.resize(dot);
        out += wrongExtensionFor(format);
    }
    std::string error;
    if (!writeLevelFile(out, level, format, brk, &error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
