// Little-endian byte buffers built by hand for the reader tests, and small records of each
// generation written field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/dynarray.h"

struct Bytes {
    std::vector<uint8_t> data;

    // resize + memcpy rather than vector::insert: gcc 12 warns falsely (stringop-overflow) on
    // inserting small ranges.
    Bytes &raw(const void *bytes, size_t n) {
        size_t at = data.size();
        data.resize(at + n);
        if (n) std::memcpy(data.data() + at, bytes, n);
        return *this;
    }
    template <typename T> Bytes &put(T value) { return raw(&value, sizeof(T)); }
    Bytes &u8(uint8_t v) { return put(v); }
    Bytes &i8(int8_t v) { return put(v); }
    Bytes &i16(int16_t v) { return put(v); }
    Bytes &u16(uint16_t v) { return put(v); }
    Bytes &i32(int32_t v) { return put(v); }
    Bytes &u32(uint32_t v) { return put(v); }
    Bytes &f32(float v) { return put(v); }
    Bytes &zeros(size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes &text(const char *t) { return raw(t, std::strlen(t)); }
    Bytes &append(const Bytes &other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    size_t size() const { return data.size(); }

    DynArray<uint8_t> buffer(size_t length = SIZE_MAX) const {
        if (length > data.size()) length = data.size();
        DynArray<uint8_t> out(0, 64, 1);
        out.setCount((int32_t)length);
        if (length) std::memcpy(out.data(), data.data(), length);
        return out;
    }
};

// A room of generations 1-4 with two vertices, one rectangle, one triangle, one sprite, one
// portal, 2 x 1 sectors, one light and one static.
inline Bytes roomBytes(int generation) {
    Bytes b;
    b.i32(2048).i32(4096).i32(-256).i32(-1024); // x, z, two further words
    b.u32(77);                                  // data word count
    b.u16(2);                                   // vertices
    for (int i = 0; i < 2; ++i) {
        b.i16((int16_t)(10 + i * 100)).i16((int16_t)(-20 - i * 50)).i16((int16_t)(30 + i * 7));
        b.i16(4096);
        if (generation >= 2) b.u16(0xBEEF).i16((int16_t)((31 << 10) | 15));
    }
    b.u16(1).u16(0).u16(1).u16(1).u16(0).u16(5); // one rectangle (repeat a vertex)
    b.u16(1).u16(1).u16(0).u16(1).u16(6);        // one triangle
    b.u16(1).u16(1).u16(3);                      // one sprite
    b.u16(1).u16(9);                             // one portal
    for (int i = 0; i < 15; ++i)
        b.i16((int16_t)i);
    b.u16(2).u16(1); // numZ, numX
    for (int i = 0; i < 2; ++i)
        b.u16((uint16_t)(40 + i)).u16(0).u8(255).i8(-2).u8(255).i8(-6);
    b.u16(111); // ambient1
    if (generation >= 2) b.u16(222);
    if (generation == 2) b.u16(333);
    b.u16(1); // lights
    b.i32(1).i32(2).i32(3);
    if (generation == 1)
        b.u16(4).u32(5);
    else if (generation <= 3)
        b.u16(4).u16(5).u32(6).u32(7);
    else {
        b.u8(1).u8(2).u8(3).u8(4).u8(0xEE).u8(9);
        for (int i = 0; i < 7; ++i)
            b.f32((float)i);
    }
    b.u16(1); // statics
    b.i32(100).i32(200).i32(300).u16(16384).u16(4096);
    if (generation >= 2) b.u16(7);
    b.u16(42);
    b.i16(-1).u16(0x55); // alternate room, flags
    if (generation >= 3) b.u8(0xA1).u8(0xB2).u8(0xC3);
    return b;
}

// A fifth-generation room: one light, one fog bulb, 1 x 2 sectors, one portal, one static and
// one layer of `triangles` triangles, one rectangle and three vertices. `sizeField` is written
// into the low half of the size (0: the true size).
inline Bytes roomTRCBytes(uint16_t triangles, uint32_t sizeField = 0) {
    Bytes body;
    body.zeros(40);
    body.u16(1).u16(2);   // numZ, numX
    body.u32(0x00336699); // colour: red 0x99, green 0x66, blue 0x33
    body.u16(1).u16(1);   // lights, statics
    body.zeros(26).u16(0x1234).zeros(20);
    body.f32(1024.0f).zeros(4).f32(2048.0f).zeros(24);
    body.u32(triangles).u32(1);                           // triangle count, rectangle count
    body.zeros(8).u32(3).u32(1);                          // light slots, fog bulbs
    body.zeros(8).u32(1).zeros(16).u32(0xCAFE).zeros(16); // layer count, a word
    body.zeros(88);                                       // light
    body.zeros(36);                                       // fog bulb
    for (int i = 0; i < 2; ++i)
        body.u16((uint16_t)(7 + i)).u16(0).u8(255).i8(-4).u8(255).i8(-8);
    body.u16(1).u16(3); // one portal
    for (int i = 0; i < 15; ++i)
        body.i16((int16_t)-i);
    body.zeros(2);
    body.i32(5).i32(6).i32(7).u16(0).u16(31).u16(0).u16(12);     // static, intensity1 = red 31
    body.u16(3).u16(0).zeros(2).u16(1).u16(triangles).zeros(46); // layer header
    body.u16(0).u16(1).u16(2).u16(1).u16(0x8003).u16(1);         // rectangle with effects bit 0
    for (uint16_t t = 0; t < triangles; ++t)
        body.u16(0).u16(1).u16(2).u16(4).u16(0);
    if (triangles & 1) body.zeros(2);
    for (int i = 0; i < 3; ++i) {
        body.f32((float)(i * 100)).f32((float)(-i * 10)).f32((float)(i * 50));
        body.zeros(12);
        body.u32(0x00FF8000u); // red 0, green 128, blue 255
    }
    Bytes room;
    uint32_t size = sizeField ? sizeField : (uint32_t)body.size();
    room.text("XELA").u16((uint16_t)size).u16((uint16_t)(size >> 16)).append(body);
    return room;
}
