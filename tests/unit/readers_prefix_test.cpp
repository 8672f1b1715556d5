// Every truncated prefix of a valid record buffer must read cleanly: no fault, the reader
// says the record was incomplete, and no table grows beyond what the bytes could hold.
#include <gtest/gtest.h>

#include <functional>

#include "level/readers.h"
#include "readers_bytes.h"

namespace {

struct Case {
    const char *name;
    Bytes bytes;
    std::function<bool(Stream &)> read;
};

TEST(ReadersPrefix, EveryTruncatedPrefixReadsCleanly) {
    std::vector<Case> cases;
    for (int g : {1, 2, 3, 4}) {
        cases.push_back({"room", roomBytes(g), [g](Stream &s) {
                             Room room;
                             bool ok = readRoom(s, room, g);
                             EXPECT_LE((int64_t)room.geometry.vertices.count() * roomVertexSize(g), s.size);
                             EXPECT_LE((int64_t)room.sectors.count() * kSectorSize, s.size);
                             return ok;
                         }});
    }
    cases.push_back({"trc room (last)", roomTRCBytes(3), [](Stream &s) {
                         RoomTRC room;
                         int64_t budget = s.size; // as a level: the light placeholders get the file's size
                         bool corrected = false;
                         bool ok = readRoomTRC(s, room, true, budget, corrected);
                         EXPECT_LE(s.position, s.size);
                         return ok;
                     }});
    cases.push_back(
        {"trc room (scanned)", Bytes().append(roomTRCBytes(1)).append(roomTRCBytes(2)), [](Stream &s) {
             RoomTRC a, b;
             int64_t budget = s.size; // as a level: the light placeholders get the file's size
             bool corrected = false;
             bool ok = readRoomTRC(s, a, false, budget, corrected);
             return readRoomTRC(s, b, true, budget, corrected) && ok;
         }});
    for (int g : {1, 4}) {
        Bytes m;
        m.i16(1).i16(2).i16(3).i32(4).u16(2).zeros(12).i16(-2).u16(1).u16(2);
        m.u16(1).zeros(g >= 4 ? 12 : 10).u16(1).zeros(g >= 4 ? 10 : 8);
        if (g < 4) m.u16(1).zeros(10).u16(1).zeros(8);
        cases.push_back({"mesh", m, [g](Stream &s) {
                             Mesh mesh;
                             return readMesh(s, mesh, g);
                         }});
    }
    for (int g : {1, 4, 5}) {
        cases.push_back({"item", Bytes().zeros((size_t)itemSize(g)), [g](Stream &s) {
                             Item item;
                             return readItem(s, item, g);
                         }});
        cases.push_back({"texture rect", Bytes().zeros((size_t)textureRectSize(g)), [g](Stream &s) {
                             TextureRect r;
                             return readTextureRect(s, r, g);
                         }});
        cases.push_back({"animation", Bytes().zeros((size_t)animationSize(g)), [g](Stream &s) {
                             Animation a;
                             return readAnimation(s, a, g);
                         }});
    }

    for (const Case &c : cases) {
        for (size_t length = 0; length <= c.bytes.size(); ++length) {
            SCOPED_TRACE(testing::Message() << c.name << " cut to " << length << " of " << c.bytes.size());
            DynArray<uint8_t> buf = c.bytes.buffer(length);
            Stream s(buf);
            bool complete = c.read(s);
            EXPECT_EQ(complete, length == c.bytes.size());
            EXPECT_LE(s.position, s.size);
        }
    }
}

// Counts that claim far more than the file holds: nothing is allocated for them.
TEST(ReadersPrefix, HugeCountsAllocateNothing) {
    Bytes room;
    room.zeros(20).u16(0xFFFF); // 65535 vertices, none present
    DynArray<uint8_t> buf = room.buffer();
    Stream s(buf);
    Room r;
    EXPECT_FALSE(readRoom(s, r, 4));
    EXPECT_EQ(r.geometry.vertices.count(), 0);
    EXPECT_LE(r.geometry.vertices.capacity(), 64);

    Bytes trc = roomTRCBytes(2);
    // Light slots of 0xFFFFFFFF and a layer count of 0xFFFFFFFF in an otherwise valid room.
    std::memset(&trc.data[160], 0xFF, 4);
    std::memset(&trc.data[176], 0xFF, 4);
    DynArray<uint8_t> tbuf = trc.buffer();
    Stream t(tbuf);
    RoomTRC tr;
    int64_t budget = t.size; // as a level: the light placeholders get the file's size
    bool corrected = false;
    readRoomTRC(t, tr, true, budget, corrected);
    EXPECT_LE((int64_t)tr.lights.count() * 8, t.size);
    EXPECT_LE((int64_t)tr.layers.count() * 56, t.size);
}

} // namespace
