// Hostile files: the tiny level made huge by one count, for the memory tests and benchmarks.
#include <algorithm>

#include "levelgen/levelgen.h"

namespace levelgen {

// Turns a kind and a scale into the bytes of a level file. parseHostile finds the kind by
// comparing the given name with hostileName for each entry of allHostiles. writeHostile starts
// from tinyLevel, then either adds rooms to the description or sets Breakage fields, and hands
// both to writeLevel in the layout that hostileFormat picks. A new kind therefore needs a list
// entry as well as a case in each switch.
const std::vector<Hostile> &allHostiles() {
    static const std::vector<Hostile> all = {Hostile::ZeroPages, Hostile::EmptyChunkB, Hostile::EmptyRooms,
                                             Hostile::MeshPointers, Hostile::SmallTrcRooms};
    return all;
}

std::string hostileName(Hostile h) {
    switch (h) {
    case Hostile::ZeroPages: return "zero-pages";
    case Hostile::EmptyChunkB: return "empty-chunk-b";
    case Hostile::EmptyRooms: return "empty-rooms";
    case Hostile::MeshPointers: return "mesh-pointers";
    case Hostile::SmallTrcRooms: return "trc-rooms";
    }
    return "";
}

bool parseHostile(const std::string &name, Hostile &out) {
    for (Hostile h : allHostiles())
        if (hostileName(h) == name) {
            out = h;
            return true;
        }
    return false;
}

Format hostileFormat(Hostile h) {
    switch (h) {
    case Hostile::ZeroPages:
    case Hostile::EmptyChunkB: return Format::TR4;
    case Hostile::EmptyRooms:
    case Hostile::MeshPointers: return Format::PHD;
    case Hostile::SmallTrcRooms: return Format::TRC;
    }
    return Format::PHD;
}

std::vector<uint8_t> writeHostile(Hostile h, uint32_t scale) {
    LevelDesc level = tinyLevel();
    Breakage breakage;
    switch (h) {
    case Hostile::ZeroPages:
        // A chunk declares its size in 32 bits: 16383 pages is the most it can claim.
        breakage.zeroPages = std::min<uint32_t>(scale, 16383);
        break;
    case Hostile::EmptyChunkB:
        breakage.emptyChunk = 'B';
        // The clamp keeps the product within 32 bits: 32767 * 131072 = 4294836224 still fits,
        // while 32768 would wrap to 0, which Breakage reads as "claim the real size".
        breakage.emptyChunkDeclared = std::min<uint32_t>(scale, 32767) * 131072u;
        break;
    case Hostile::EmptyRooms: {
        Room empty;
        // A default Room is 1 x 1 and short sector lists get filled, so both sizes must be zero
        // for the room to carry no sectors.
        empty.numZ = empty.numX = 0;
        // The room count is 16 bits wide.
        uint32_t n = std::min<uint32_t>(scale, 65535 - uint32_t(level.rooms.size()));
        level.rooms.insert(level.rooms.end(), n, empty);
        break;
    }
    case Hostile::MeshPointers: breakage.extraMeshPointers = scale; break;
    case Hostile::SmallTrcRooms: {
        // The default numZ = numX = 1 gives each room its one sector. The scale is not clamped
        // here, so that many Room copies are held in memory before writing.
        Room small;
        small.x = level.rooms.empty() ? 0 : level.rooms[0].x;
        level.rooms.insert(level.rooms.end(), scale, small);
        break;
    }
    }
    return writeLevel(level, hostileFormat(h), breakage);
}

} // namespace levelgen
