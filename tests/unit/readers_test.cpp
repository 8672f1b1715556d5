// Record readers on hand-built byte buffers: one row per layout that differs between the
// generations, with the values derived on reading.
#include <gtest/gtest.h>

#include "level/readers.h"
#include "readers_bytes.h"

namespace {

// Feeds hand-built little-endian bytes to the level record readers and checks the decoded fields,
// the values derived from them and the number of bytes consumed. Most tests loop over rows or
// generations: they append the fields that generation stores, copy the bytes into a buffer, open a
// Stream on it and call one reader. The Stream's position carries over from read to read, so
// records must be appended in the order they are read. Later tests cover whole rooms and meshes,
// the scan that repairs a fifth-generation room's size, and tables whose count exceeds the bytes
// present.
constexpr float kEps = 1e-6f;

// Compares the four components separately, so a failure shows which one differs. It serves
// positions and bounding boxes as well as colours. From 16 upwards neighbouring floats lie further
// apart than kEps, so for coordinates such as 1024 the check is in effect exact. Failures are
// reported at these lines, not at the caller's, which is why looping callers set a SCOPED_TRACE.
void expectColour(const Vec4 &c, float x, float y, float z, float w) {
    EXPECT_NEAR(c.x, x, kEps);
    EXPECT_NEAR(c.y, y, kEps);
    EXPECT_NEAR(c.z, z, kEps);
    EXPECT_NEAR(c.w, w, kEps);
}

// Half a texel is 0.5 / 255 = 0.00196. The two rules add up: pixel 255 with coordinate 255 gives 1
// - 0.00196 - 0.00196 = 0.99608, while pixel 128 is moved by its coordinate alone. The tolerance
// of 1e-7 is far below half a texel, so a missed or doubled shift can't pass.
TEST(DerivedValues, CornerCoordinateRules) {
    struct Row {
        uint8_t pixel, coordinate;
        float expected;
    } rows[] = {
        {0, 0, 0.0019607844f},     // pixel 0 is moved half a texel in
        {255, 0, 0.998039186f},    // pixel 255 half a texel back
        {0, 1, 0.0039215688f},     // coordinate 1 adds another half texel
        {255, 255, 0.9960784f},    // coordinate 255 takes one away
        {128, 0, 128.0f / 255.0f}, // plain pixel / 255
        {128, 1, 128.0f / 255.0f + 0.0019607844f},
        {128, 255, 128.0f / 255.0f - 0.0019607844f},
        {128, 7, 128.0f / 255.0f}, // other coordinates change nothing
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "pixel " << (int)r.pixel << " coordinate " << (int)r.coordinate);
        EXPECT_NEAR(cornerCoordinate(r.pixel, r.coordinate), r.expected, 1e-7f);
    }
}

TEST(DerivedValues, ColourWords) {
    // Grey runs backwards: 0 is full light and 8192 is black, so a value v gives 1 - v / 8192.
    EXPECT_FLOAT_EQ(greyIntensity(0), 1.0f);
    EXPECT_FLOAT_EQ(greyIntensity(4096), 0.5f);
    EXPECT_FLOAT_EQ(greyIntensity(8192), 0.0f);
    // The same word goes through both decoders: bits 10-14 hold 31, bits 5-9 hold 16 and bits 0-4
    // hold 1. High first takes red from bits 10-14 and sets w to 1; low first takes red from bits
    // 0-4 and sets w to 0. Green is the middle field in both, so only red, blue and w can reveal a
    // mix-up.
    expectColour(colour555HighFirst((31 << 10) | (16 << 5) | 1), 1.0f, 16 / 31.0f, 1 / 31.0f, 1.0f);
    expectColour(colour555LowFirst((31 << 10) | (16 << 5) | 1), 1 / 31.0f, 16 / 31.0f, 1.0f, 0.0f);
    // Bit 15 is not part of either colour.
    expectColour(colour555HighFirst(0x8000), 0, 0, 0, 1.0f);
}

// The colour has a different source per generation. The first uses the lighting word after the
// position: 4096 gives 0.5. The second uses the last word instead: 1 - 2048 / 8192 = 0.75,
// although the first lighting word still says 4096. The third and fourth decode that last word as
// a 5-5-5 colour, high bits red.
TEST(Readers, RoomVertexPerGeneration) {
    struct Row {
        int generation;
        Bytes bytes;
        int size;
        Vec4 colour;
    } rows[] = {
        {1, Bytes().i16(1).i16(-2).i16(3).i16(4096), 8, {0.5f, 0.5f, 0.5f, 1.0f}},
        {2, Bytes().i16(1).i16(-2).i16(3).i16(4096).u16(0xFFFF).i16(2048), 12, {0.75f, 0.75f, 0.75f, 1.0f}},
        {3, Bytes().i16(1).i16(-2).i16(3).i16(4096).u16(0).i16((31 << 10) | 15), 12, {1, 0, 15 / 31.0f, 1}},
        {4, Bytes().i16(1).i16(-2).i16(3).i16(4096).u16(0).i16((1 << 5) | 31), 12, {0, 1 / 31.0f, 1, 1}},
    };
    for (Row &r : rows) {
        SCOPED_TRACE(r.generation);
        DynArray<uint8_t> buf = r.bytes.buffer();
        Stream s(buf);
        RoomVertex v;
        EXPECT_TRUE(readRoomVertex(s, v, r.generation));
        // Skipping zero bytes moves nothing and yields the current position, here the number of
        // bytes the reader consumed. Checking it against the literal size, and the size function
        // against the same literal, keeps the two from drifting apart.
        EXPECT_EQ(s.skip(0), r.size);
        EXPECT_EQ(roomVertexSize(r.generation), r.size);
        EXPECT_EQ(v.x, 1);
        EXPECT_EQ(v.y, -2);
        EXPECT_EQ(v.z, 3);
        EXPECT_EQ(v.lighting1, 4096);
        expectColour(v.colour, r.colour.x, r.colour.y, r.colour.z, r.colour.w);
    }
}

// The same intensity word, 4096, is a grey level of 0.5 up to the second generation and a packed
// colour from the third on. The first generation lacks the second intensity word, hence 18 bytes
// rather than 20; a reader that expected it would take the mesh id for an intensity.
TEST(Readers, RoomStaticPerGeneration) {
    struct Row {
        int generation;
        int size;
        Vec4 colour;
    } rows[] = {
        {1, 18, {0.5f, 0.5f, 0.5f, 0}}, {2, 20, {0.5f, 0.5f, 0.5f, 0}},
        {3, 20, {0, 0, 4 / 31.0f, 0}}, // 4096 = bits 10-14 hold 4: blue
        {4, 20, {0, 0, 4 / 31.0f, 0}},  {5, 20, {0, 0, 4 / 31.0f, 0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.generation);
        Bytes b;
        b.i32(-5).i32(6).i32(7).u16(16384).u16(4096);
        if (r.generation >= 2) b.u16(99);
        b.u16(42);
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        RoomStatic st;
        EXPECT_TRUE(readRoomStatic(s, st, r.generation));
        EXPECT_EQ(s.skip(0), r.size);
        EXPECT_EQ(roomStaticSize(r.generation), r.size);
        EXPECT_EQ(st.x, -5);
        EXPECT_EQ(st.rotation, 16384);
        EXPECT_EQ(st.intensity2, r.generation >= 2 ? 99 : 0);
        EXPECT_EQ(st.meshId, 42);
        expectColour(st.colour, r.colour.x, r.colour.y, r.colour.z, r.colour.w);
    }
}

// Angles are signed 16-bit turns, 65536 units to 360 degrees, so 16384 is 90 and -32768 is -180.
// An intensity of -1 marks an unlit item and needs its own case: the grey formula would give 1 + 1
// / 8192, which is above 1 and outside the tolerance.
TEST(Readers, ItemPerGenerationWithColourAndAngle) {
    struct Row {
        int generation;
        int16_t angle, intensity1;
        float degrees, grey;
    } rows[] = {
        {1, 16384, -1, 90.0f, 1.0f}, // unlit items are fully lit
        {1, -16384, 4096, -90.0f, 0.5f},  {2, 8192, 0, 45.0f, 1.0f},
        {4, -32768, 8192, -180.0f, 0.0f}, {5, 0, -1, 0.0f, 1.0f},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.generation);
        Bytes b;
        b.i16(3).i16(9).i32(1024).i32(-512).i32(77).i16(r.angle).i16(r.intensity1);
        if (r.generation >= 2) b.i16(-33);
        b.u16(0x3E00);
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        Item item;
        // A stale value set before the read: the reader has to reset this field, which has no
        // bytes in the record. The target position is likewise derived, as a copy of the position
        // just read.
        item.currentAnimation = 5;
        EXPECT_TRUE(readItem(s, item, r.generation));
        EXPECT_EQ(s.skip(0), itemSize(r.generation));
        EXPECT_EQ(item.typeId, 3);
        EXPECT_EQ(item.room, 9);
        EXPECT_EQ(item.intensity2, r.generation >= 2 ? -33 : 0);
        EXPECT_EQ(item.flags, 0x3E00);
        EXPECT_FLOAT_EQ(item.angleDegrees, r.degrees);
        expectColour(item.colour, r.grey, r.grey, r.grey, 0.0f);
        expectColour(item.position, 1024, -512, 77, 0);
        expectColour(item.targetPosition, 1024, -512, 77, 0);
        EXPECT_EQ(item.currentAnimation, 0);
    }
}

// Speed and acceleration are stored as 16.16 fixed point. Speed keeps the whole part only, so
// -0x18000 / 65536 = -1.5 becomes -1, where an arithmetic shift right by 16 would give -2.
// Acceleration keeps its fraction: a raw 1 becomes 1 / 65536 = 1.5258789e-5.
TEST(Readers, AnimationSpeedTruncatesTowardZero) {
    struct Row {
        int generation;
        int32_t speedRaw, accelerationRaw;
        int32_t speed;
        float acceleration;
    } rows[] = {
        {1, 0x18000, 0x8000, 1, 0.5f},     // 1.5 -> 1
        {2, -0x18000, -0x8000, -1, -0.5f}, // -1.5 -> -1, not -2
        {4, 0x7FFFFFFF, 1, 32767, 1.5258789e-5f},
        {5, -0x10000, 0, -1, 0.0f},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.generation);
        Bytes b;
        b.u32(640).u8(2).u8(11).u16(3).i32(r.speedRaw).i32(r.accelerationRaw);
        // From the fourth generation on, two more 32-bit words sit between the acceleration and
        // the frame range, making the record 40 bytes instead of 32. Skipping them wrongly would
        // shift the frame numbers and the command index.
        if (r.generation >= 4) b.i32(111).i32(222);
        b.u16(10).u16(19).u16(4).u16(5).u16(6).u16(7).u16(8).u16(9);
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        Animation a;
        EXPECT_TRUE(readAnimation(s, a, r.generation));
        EXPECT_EQ(s.skip(0), animationSize(r.generation));
        EXPECT_EQ(a.frameOffset, 640u);
        EXPECT_EQ(a.frameRate, 2);
        EXPECT_EQ(a.frameSize, 11);
        EXPECT_EQ(a.stateId, 3);
        EXPECT_EQ(a.speedRaw, r.speedRaw);
        EXPECT_EQ(a.speed, r.speed);
        EXPECT_FLOAT_EQ(a.acceleration, r.acceleration);
        EXPECT_EQ(a.extra[1], r.generation >= 4 ? 222 : 0);
        EXPECT_EQ(a.frameStart, 10);
        EXPECT_EQ(a.frameEnd, 19);
        EXPECT_EQ(a.commandIndex, 9);
    }
}

// Each corner is four bytes: x coordinate, x pixel, y coordinate, y pixel. Corner 0 therefore has
// u from pixel 0 with coordinate 1 (0.00392) and v from pixel 255 with coordinate 255 (0.99608).
// Records take 20 bytes up to the third generation, 38 in the fourth and 40 in the fifth.
TEST(Readers, TextureRectPerGeneration) {
    for (int generation : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(generation);
        Bytes b;
        b.u16(2).u16(0x8013);
        if (generation >= 4) b.u16(0x4444);
        b.u8(1).u8(0).u8(255).u8(255); // corner 0
        b.u8(0).u8(255).u8(0).u8(0);   // corner 1
        b.u8(0).u8(128).u8(1).u8(128); // corner 2
        b.u8(255).u8(64).u8(0).u8(64); // corner 3
        if (generation >= 4) b.u32(1).u32(2).u32(3).u32(4);
        if (generation == 5) b.u16(0xFFFF);
        // With bytes left after the record, a reader that takes too much still succeeds and is
        // caught by the position check below instead of by a failed read.
        b.u16(0xABCD); // the next record
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        TextureRect r;
        // Set beforehand to prove that the read clears it; the record itself has no such field.
        r.animated = 1;
        EXPECT_TRUE(readTextureRect(s, r, generation));
        EXPECT_EQ(s.skip(0), textureRectSize(generation));
        EXPECT_EQ(r.attribute, 2);
        EXPECT_EQ(r.tile, 0x8013);
        EXPECT_EQ(r.newFlags, generation >= 4 ? 0x4444 : 0);
        EXPECT_EQ(r.extra[3], generation >= 4 ? 4u : 0u);
        EXPECT_EQ(r.animated, 0u);
        EXPECT_NEAR(r.corners[0].u, 0.0039215688f, 1e-7f);
        EXPECT_NEAR(r.corners[0].v, 0.9960784f, 1e-7f);
        EXPECT_NEAR(r.corners[1].u, 0.998039186f, 1e-7f);
        EXPECT_NEAR(r.corners[1].v, 0.0019607844f, 1e-7f);
        EXPECT_NEAR(r.corners[2].v, 128 / 255.0f + 0.0019607844f, 1e-7f);
        EXPECT_NEAR(r.corners[3].u, 64 / 255.0f - 0.0019607844f, 1e-7f);
        EXPECT_EQ(r.corners[3].xCoordinate, 255);
        EXPECT_EQ(r.corners[3].xPixel, 64);
    }
}

TEST(Readers, MovableAndFixedRecords) {
    for (int generation : {1, 4, 5}) {
        SCOPED_TRACE(generation);
        Bytes b;
        // 18 bytes in all; the fifth generation ends with one more word, which must be consumed or
        // the next movable would start two bytes early.
        b.u32(459).u16(12).u16(34).u32(56).u32(78).u16(0xFFFF);
        if (generation == 5) b.u16(0x1111);
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        Movable m;
        EXPECT_TRUE(readMovable(s, m, generation));
        EXPECT_EQ(s.skip(0), movableSize(generation));
        EXPECT_EQ(m.objectId, 459u);
        EXPECT_EQ(m.startingMesh, 34);
        EXPECT_EQ(m.frameOffset, 78u);
        EXPECT_EQ(m.animation, 0xFFFF);
    }
    // Six record types without generation differences share one buffer, so a reader that consumes
    // too little or too much also spoils the ones after it. The sizes are 32 + 16 + 8 + 6 + 8 + 8
    // = 78 bytes, checked as a total after the last read.
    Bytes b;
    b.u32(7).u16(3);
    for (int i = 0; i < 12; ++i)
        b.i16((int16_t)(i - 6));
    b.u16(2);                                                         // mesh link
    b.u16(5).u8(1).u8(2).u16(3).u16(4).i16(-1).i16(-2).i16(3).i16(4); // sprite texture
    b.i32(-7).i16(-3).i16(9);                                         // sprite sequence
    b.u16(1).u16(2).u16(3);                                           // state change
    b.i16(-1).i16(2).i16(-3).i16(4);                                  // dispatch
    b.u16(40).u16(0).u8(3).i8(-2).u8(255).i8(-9);                     // sector
    DynArray<uint8_t> buf = b.buffer();
    Stream s(buf);
    MeshLink link;
    SpriteTexture st;
    SpriteSequence seq;
    StateChange change;
    AnimDispatch d;
    Sector sec;
    EXPECT_TRUE(readMeshLink(s, link));
    EXPECT_EQ(s.skip(0), kMeshLinkSize);
    EXPECT_TRUE(readSpriteTexture(s, st));
    EXPECT_TRUE(readSpriteSequence(s, seq));
    EXPECT_TRUE(readStateChange(s, change));
    EXPECT_TRUE(readAnimDispatch(s, d));
    EXPECT_TRUE(readSector(s, sec));
    EXPECT_EQ(s.skip(0), (int32_t)b.size());
    EXPECT_EQ(link.boxes[11], 5);
    EXPECT_EQ(link.flags, 2);
    EXPECT_EQ(st.height, 4);
    EXPECT_EQ(st.bottom, 4);
    EXPECT_EQ(seq.objectId, -7);
    EXPECT_EQ(seq.negativeLength, -3);
    EXPECT_EQ(change.firstDispatch, 3);
    EXPECT_EQ(d.nextAnimation, -3);
    EXPECT_EQ(sec.roomBelow, 3);
    EXPECT_EQ(sec.floor, -2);
    EXPECT_EQ(sec.ceiling, -9);
}

// All layouts start with a 12-byte position. The first generation adds 6 bytes, the next two add
// 12, and the fourth adds six single bytes and seven floats, 34 in all. The 0xEE byte is a filler
// that must not turn up in a field.
TEST(Readers, RoomLightPerGeneration) {
    struct Row {
        int generation, size;
    } rows[] = {{1, 18}, {2, 24}, {3, 24}, {4, 46}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.generation);
        Bytes b;
        b.i32(1).i32(2).i32(3);
        if (r.generation == 1)
            b.u16(4).u32(5);
        else if (r.generation <= 3)
            b.u16(4).u16(5).u32(6).u32(7);
        else {
            b.u8(10).u8(20).u8(30).u8(40).u8(0xEE).u8(50);
            for (int i = 0; i < 7; ++i)
                b.f32(0.5f * (float)i);
        }
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        RoomLight l;
        EXPECT_TRUE(readRoomLight(s, l, r.generation));
        EXPECT_EQ(s.skip(0), r.size);
        EXPECT_EQ(roomLightSize(r.generation), r.size);
        EXPECT_EQ(l.z, 3);
        if (r.generation == 4) {
            EXPECT_EQ(l.bytes[3], 40);
            EXPECT_EQ(l.extra, 50); // the byte after the skipped one
            EXPECT_FLOAT_EQ(l.floats[6], 3.0f);
        } else {
            EXPECT_EQ(l.words[0], 4);
        }
    }
}

// Reads the room built by roomBytes, whose tables each carry their own count. One table read at
// the wrong record size would misplace everything behind it, so the flags and trailing bytes at
// the end check the whole path.
TEST(Readers, RoomPerGenerationConsumesExactlyItsRecords) {
    for (int generation : {1, 2, 3, 4}) {
        SCOPED_TRACE(generation);
        Bytes b = roomBytes(generation);
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        Room room;
        EXPECT_TRUE(readRoom(s, room, generation));
        EXPECT_EQ(s.skip(0), (int32_t)b.size());
        EXPECT_EQ(room.x, 2048);
        EXPECT_EQ(room.z, 4096);
        EXPECT_EQ(room.dataWordCount, 77u);
        // ASSERT rather than EXPECT, since the lines below index into these tables and must not
        // run when they are short.
        ASSERT_EQ(room.geometry.vertices.count(), 2);
        ASSERT_EQ(room.geometry.faces.count(), 2);
        const Face &rect = room.geometry.faces[0];
        const Face &tri = room.geometry.faces[1];
        EXPECT_EQ(rect.vertexCount, 4);
        EXPECT_EQ(rect.texture, 5);
        EXPECT_EQ(tri.vertexCount, 3);
        // Triangles share the four-corner Face with rectangles; the unused fourth index is
        // expected to be 0, not left over.
        EXPECT_EQ(tri.vertices[3], 0);
        EXPECT_EQ(tri.texture, 6);
        EXPECT_EQ(tri.effects, 0);
        EXPECT_EQ(room.geometry.sprites[0].texture, 3);
        EXPECT_EQ(room.portals[0].adjoiningRoom, 9);
        EXPECT_EQ(room.portals[0].values[14], 14);
        ASSERT_EQ(room.sectors.count(), 2);
        EXPECT_EQ(room.sectors[1].floorDataIndex, 41);
        EXPECT_EQ(room.ambient1, 111);
        EXPECT_EQ(room.ambient2, generation >= 2 ? 222 : 0);
        EXPECT_EQ(room.lightMode, generation == 2 ? 333 : 0);
        EXPECT_EQ(room.lights.count(), 1);
        ASSERT_EQ(room.statics.count(), 1);
        EXPECT_EQ(room.statics[0].meshId, 42);
        EXPECT_EQ(room.alternateRoom, -1);
        EXPECT_EQ(room.flags, 0x55);
        // The three bytes A1, B2, C3 are packed with the first one lowest, giving 0xC3B2A1.
        EXPECT_EQ(room.trailingBytes, generation >= 3 ? 0xC3B2A1u : 0u);
        // Bounds over the vertices, x and z moved by the room's position, y not.
        expectColour(room.boundsMin, 2048 + 10, -70, 4096 + 30, 0);
        // The vertices are (10, -20, 30) and (110, -70, 37), so y runs from -70 to -20: the
        // smaller y comes from the second vertex and the smaller x from the first.
        expectColour(room.boundsMax, 2048 + 110, -20, 4096 + 37, 0);
        if (generation == 1) expectColour(room.geometry.vertices[0].colour, 0.5f, 0.5f, 0.5f, 1);
        if (generation >= 3) expectColour(room.geometry.vertices[0].colour, 1, 0, 15 / 31.0f, 1);
    }
}

// The sign of the normal count selects what follows the vertices: 2 means two normals of three
// words each, -2 means two single light words, and 0 means neither. From the fourth generation on,
// each textured face has an extra effects word and the two tables of coloured faces are gone.
TEST(Readers, MeshNormalsLightsAndFaces) {
    struct Row {
        int generation;
        int16_t normalCount;
        int normals, lights;
        uint16_t effects;
        uint8_t hasEffects;
    } rows[] = {
        {1, 0, 0, 0, 0, 0},                                           // no normals, no light words
        {1, 2, 2, 0, 0, 0},  {3, -2, 0, 2, 0, 0}, {4, 0, 0, 0, 1, 1}, // neither normals nor lights
        {4, -2, 0, 2, 2, 0},                                          // only bit 0 of the effects counts
        {5, 2, 2, 0, 1, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "generation " << r.generation << " normals " << r.normalCount);
        bool effects = r.generation >= 4;
        Bytes b;
        b.i16(1).i16(2).i16(3).i32(400);
        b.u16(2).i16(-10).i16(20).i16(-30).i16(40).i16(-50).i16(60);
        b.i16(r.normalCount);
        for (int i = 0; i < r.normals; ++i)
            b.i16(0).i16(-16384).i16(0);
        for (int i = 0; i < r.lights; ++i)
            b.u16((uint16_t)(1000 + i));
        b.u16(1).u16(0).u16(1).u16(0).u16(1).u16(9);
        if (effects) b.u16(r.effects);
        b.u16(1).u16(1).u16(0).u16(1).u16(8);
        if (effects) b.u16(0);
        // Earlier generations end with coloured rectangles, one here, and coloured triangles, none
        // here. The zero count still has to be written and read.
        if (!effects) {
            b.u16(1).u16(0).u16(0).u16(1).u16(1).u16(0x0203);
            b.u16(0);
        }
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        Mesh mesh;
        EXPECT_TRUE(readMesh(s, mesh, r.generation));
        EXPECT_EQ(s.skip(0), (int32_t)b.size());
        EXPECT_EQ(mesh.radius, 400);
        EXPECT_EQ(mesh.vertices.count(), 2);
        EXPECT_EQ(mesh.normals.count(), r.normals);
        EXPECT_EQ(mesh.lights.count(), r.lights);
        if (r.lights) {
            EXPECT_EQ(mesh.lights[1], 1001);
        }
        ASSERT_EQ(mesh.texturedFaces.count(), 2);
        EXPECT_EQ(mesh.texturedFaces[0].vertexCount, 4);
        EXPECT_EQ(mesh.texturedFaces[0].effects, effects ? r.effects : 0);
        EXPECT_EQ(mesh.texturedFaces[1].texture, 8);
        EXPECT_EQ(mesh.colouredFaces.count(), effects ? 0 : 1);
        // The mesh flag summarises its faces: effects of 1 set it, while effects of 2 are kept on
        // the face but leave the flag at 0.
        EXPECT_EQ(mesh.hasEffects, r.hasEffects);
        expectColour(mesh.boundsMin, -10, -50, -30, 0);
        expectColour(mesh.boundsMax, 40, 20, 60, 0);
    }
}

// With no vertex to widen it, the box keeps its starting values, where the minimum lies above the
// maximum. Code that uses the bounds can meet this inverted box and must not take it for a real
// extent.
TEST(Readers, MeshWithoutVerticesKeepsTheEmptyBox) {
    Bytes b;
    b.zeros(10).u16(0).i16(0).u16(0).u16(0).u16(0).u16(0);
    DynArray<uint8_t> buf = b.buffer();
    Stream s(buf);
    Mesh mesh;
    EXPECT_TRUE(readMesh(s, mesh, 1));
    expectColour(mesh.boundsMin, 1e6f, 1e6f, 1e6f, 0);
    expectColour(mesh.boundsMax, -1e6f, -1e6f, -1e6f, 0);
}

// Runs an even and an odd triangle count because triangles take 10 bytes each: three of them are
// followed by 2 bytes of padding, two by none. Missing the padding would shift the floats of the
// vertices behind it.
TEST(Readers, RoomTRCLayersFacesPaddingAndColours) {
    for (uint16_t triangles : {2, 3}) {
        SCOPED_TRACE(triangles);
        Bytes b = roomTRCBytes(triangles);
        DynArray<uint8_t> buf = b.buffer();
        Stream s(buf);
        RoomTRC room;
        int64_t budget = s.size; // as a level: the light placeholders get the file's size
        // Starts out true so that the check below proves the reader clears it when nothing was
        // corrected.
        bool corrected = true;
        EXPECT_TRUE(readRoomTRC(s, room, true, budget, corrected));
        EXPECT_FALSE(corrected);
        EXPECT_EQ(s.skip(0), (int32_t)b.size());
        EXPECT_EQ(std::string(room.marker, 4), "XELA");
        EXPECT_EQ(room.numZ, 1);
        EXPECT_EQ(room.numX, 2);
        EXPECT_EQ(room.headerWord, 0x1234);
        EXPECT_EQ(room.headerWord2, 0xCAFEu);
        // The count follows the header's three light slots, although the buffer holds the record
        // of just one light.
        EXPECT_EQ(room.lights.count(), 3);
        // The lowest byte is red, and the room's ambient colour is divided by 256, whereas the
        // vertex colours below are divided by 255.
        expectColour(room.ambient, 0x99 / 256.0f, 0x66 / 256.0f, 0x33 / 256.0f, 0);
        ASSERT_EQ(room.sectors.count(), 2);
        EXPECT_EQ(room.sectors[1].floorDataIndex, 8);
        EXPECT_EQ(room.portals[0].adjoiningRoom, 3);
        ASSERT_EQ(room.statics.count(), 1);
        expectColour(room.statics[0].colour, 1, 0, 0, 0);
        ASSERT_EQ(room.layers.count(), 1);
        const RoomLayer &layer = room.layers[0];
        ASSERT_EQ(layer.faces.count(), 1 + triangles);
        EXPECT_EQ(layer.faces[0].vertexCount, 4);
        EXPECT_EQ(layer.faces[0].texture, 0x8003);
        EXPECT_EQ(layer.faces[0].effects, 1); // kept for fifth-generation rooms
        EXPECT_EQ(layer.faces[1].vertexCount, 3);
        EXPECT_EQ(layer.faces[1].texture, 4);
        // The vertices come after the padding of an odd triangle count.
        ASSERT_EQ(layer.vertices.count(), 3);
        EXPECT_FLOAT_EQ(layer.vertices[2].x, 200.0f);
        expectColour(layer.vertices[1].colour, 0, 128 / 255.0f, 1, 0);
        expectColour(room.boundsMin, 1024, -20, 2048, 0);
        // Vertices run to (200, -20, 100) and the room stands at x 1024 and z 2048, so the far
        // corner is 1224 and 2148. As in the earlier generations, y is not moved.
        expectColour(room.boundsMax, 1224, 0, 2148, 0);
    }
}

TEST(Readers, RoomTRCScanCorrectsTheSizeField) {
    Bytes first = roomTRCBytes(3);
    // The size field counts the bytes after itself, so the 4-byte marker and the 4-byte field are
    // left out: 596 - 8 = 588 for three triangles.
    uint32_t trueSize = (uint32_t)first.size() - 8;
    Bytes wrong = roomTRCBytes(3, trueSize - 16); // a size field that undercounts
    Bytes file = Bytes().append(wrong).append(roomTRCBytes(2));
    DynArray<uint8_t> buf = file.buffer();
    Stream s(buf);
    RoomTRC a, b;
    int64_t budget = s.size; // as a level: the light placeholders get the file's size
    bool corrected = false;
    // Passing false says another room follows, so the reader looks for the next marker. It finds
    // it 16 bytes beyond where the field of 572 points, replaces the size with 588 and leaves the
    // stream at that marker, which the second read depends on.
    readRoomTRC(s, a, false, budget, corrected);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(a.dataSize, trueSize);
    EXPECT_EQ(s.skip(0), (int32_t)wrong.size()); // at the next marker
    readRoomTRC(s, b, true, budget, corrected);
    EXPECT_FALSE(corrected);
    EXPECT_EQ(b.layers[0].faces.count(), 3);
    // The last room trusts its size field without a scan.
    Bytes lone = roomTRCBytes(2, 100);
    DynArray<uint8_t> loneBuf = lone.buffer();
    Stream t(loneBuf);
    RoomTRC c;
    readRoomTRC(t, c, true, budget, corrected);
    EXPECT_FALSE(corrected);
    // The 8 header bytes plus the stated 100, even though this room's data is longer.
    EXPECT_EQ(t.skip(0), 108);
}

// The scan can also find nothing: a room read as not the last, with no marker behind it, falls
// back on its size field, and that does not count as a correction.
TEST(Readers, RoomTRCWithoutAFollowingMarkerKeepsItsSize) {
    Bytes b = roomTRCBytes(2);
    DynArray<uint8_t> buf = b.buffer();
    Stream s(buf);
    RoomTRC room;
    int64_t budget = s.size; // as a level: the light placeholders get the file's size
    bool corrected = true;
    readRoomTRC(s, room, false, budget, corrected);
    EXPECT_FALSE(corrected);
    EXPECT_EQ(room.dataSize, (uint32_t)b.size() - 8);
    EXPECT_EQ(s.skip(0), (int32_t)b.size());
}

TEST(Readers, TablesAreSizedToWhatFits) {
    // A count of 1000 records with two records present reads the two and allocates no more.
    Bytes b;
    b.u16(1).u16(2).u16(3).u16(4).u16(5).u16(6);
    DynArray<uint8_t> buf = b.buffer();
    Stream s(buf);
    DynArray<StateChange> changes(0, 64, 1);
    // The 12 bytes hold two 6-byte records. The false result reports the missing 998, but the two
    // that were read stay usable.
    EXPECT_FALSE(readRecords(s, changes, 1000, kStateChangeSize, readStateChange));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.capacity(), 3); // the two, without a growth step of slack
    // A count of 0 allocates nothing (empty rooms of a level have many empty tables).
    Stream e(buf);
    DynArray<StateChange> none(0, 64, 1);
    EXPECT_TRUE(readRecords(e, none, 0, kStateChangeSize, readStateChange));
    EXPECT_EQ(none.capacity(), 0);
    DynArray<uint16_t> noWords(0, 64, 1);
    EXPECT_TRUE(readWords(e, noWords, 0));
    EXPECT_EQ(noWords.capacity(), 0);
    EXPECT_EQ(changes[1].firstDispatch, 6);
    EXPECT_TRUE(s.truncated);

    Stream w(buf);
    DynArray<uint16_t> words(0, 64, 1);
    // The count is 64 bits wide because twice 0xFFFFFFFF no longer fits in 32; the request is cut
    // to the six words present.
    EXPECT_FALSE(readWords(w, words, 0xFFFFFFFFull));
    EXPECT_EQ(words.count(), 6);
    Stream x(buf);
    // Reading exactly to the end is complete: the truncated mark is for requests that go past it.
    EXPECT_TRUE(readWords(x, words, 6));
    EXPECT_FALSE(x.truncated);
}

} // namespace
