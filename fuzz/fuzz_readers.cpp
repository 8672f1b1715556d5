// Fuzzes the record readers: the first byte picks the record kind and the generation, the
// rest is the record data, read record after record until it runs out.
#include <cstdint>
#include <cstring>

#include "level/readers.h"

namespace {

template <typename T, typename F> void readAll(Stream &s, F read) {
    // Each record consumes at least one byte or the stream is at its end, so this ends.
    for (int i = 0; i < 4096 && !s.atEnd(); ++i) {
        int32_t before = s.position;
        T record;
        read(s, record);
        if (s.position == before) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    int kind = data[0] % 16;
    int generation = 1 + (data[0] / 16) % 5;
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)(size - 1));
    if (size > 1) std::memcpy(buffer.data(), data + 1, size - 1);
    Stream s(buffer);
    auto g = generation;
    int roomGeneration = generation == 5 ? 4 : generation;
    switch (kind) {
    case 0: readAll<Room>(s, [&](Stream &st, Room &r) { readRoom(st, r, roomGeneration); }); break;
    case 1: {
        int64_t budget = s.size; // as a level: the light placeholders get the file's size
        bool corrected = false;
        for (int i = 0; i < 64 && !s.atEnd(); ++i) {
            int32_t before = s.position;
            RoomTRC room;
            readRoomTRC(s, room, (data[0] & 1) != 0, budget, corrected);
            if (s.position == before) break;
        }
        break;
    }
    case 2: readAll<Mesh>(s, [&](Stream &st, Mesh &m) { readMesh(st, m, g); }); break;
    case 3: readAll<Animation>(s, [&](Stream &st, Animation &a) { readAnimation(st, a, g); }); break;
    case 4: readAll<Movable>(s, [&](Stream &st, Movable &m) { readMovable(st, m, g); }); break;
    case 5: readAll<TextureRect>(s, [&](Stream &st, TextureRect &r) { readTextureRect(st, r, g); }); break;
    case 6: readAll<Item>(s, [&](Stream &st, Item &it) { readItem(st, it, g); }); break;
    case 7:
        readAll<RoomGeometry>(s,
                              [&](Stream &st, RoomGeometry &r) { readRoomGeometry(st, r, roomGeneration); });
        break;
    case 8: readAll<RoomStatic>(s, [&](Stream &st, RoomStatic &r) { readRoomStatic(st, r, g); }); break;
    case 9:
        readAll<RoomLight>(s, [&](Stream &st, RoomLight &r) { readRoomLight(st, r, roomGeneration); });
        break;
    default: {
        // Counted tables, the counts taken from the data the way the loaders take them.
        Level *level = new Level;
        readRecords(s, level->animations, s.value<uint32_t>(), animationSize(g),
                    [g](Stream &st, Animation &a) { readAnimation(st, a, g); });
        readRecords(s, level->stateChanges, s.value<uint32_t>(), kStateChangeSize, readStateChange);
        readRecords(s, level->animDispatches, s.value<uint32_t>(), kAnimDispatchSize, readAnimDispatch);
        readWords(s, level->animCommands, s.value<uint32_t>());
        readWords(s, level->meshTrees, s.value<uint32_t>());
        readRecords(s, level->meshLinks, s.value<uint32_t>(), kMeshLinkSize, readMeshLink);
        readRecords(s, level->spriteTextures, s.value<uint32_t>(), kSpriteTextureSize, readSpriteTexture);
        readRecords(s, level->spriteSequences, s.value<uint32_t>(), kSpriteSequenceSize, readSpriteSequence);
        readRecords(s, level->items, s.value<uint32_t>(), itemSize(g),
                    [g](Stream &st, Item &it) { readItem(st, it, g); });
        delete level;
        break;
    }
    }
    return 0;
}
