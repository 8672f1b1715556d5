// Level writer: format names and words, description helpers, floor-data words and file output.
#include "levelgen/levelgen.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace levelgen {

// Holds the lookups that tie a Format to its name, extension and version word, the helpers that
// pack values into file words, and the file output. parseFormat searches allFormats by formatName,
// so a format must be in both to be selectable. The FloorDataBuilder methods append to a word
// vector owned by the caller and note where the latest header sits, which lets finish mark it as
// the last one. All words of one sector must be added before the builder of the next is
// constructed, because the start index is taken at construction. writeLevelFile builds the whole
// file in memory through writeLevel before writeFile opens the path.
const std::vector<Format> &allFormats() {
    static const std::vector<Format> all = {Format::PHD,    Format::TUB,    Format::PHD38, Format::TR2,
                                            Format::TR3_38, Format::TR3_34, Format::TR4,   Format::TRC};
    return all;
}

int generationOf(Format f) {
    switch (f) {
    case Format::PHD:
    case Format::TUB:
    case Format::PHD38: return 1;
    case Format::TR2: return 2;
    case Format::TR3_38:
    case Format::TR3_34: return 3;
    case Format::TR4: return 4;
    case Format::TRC: return 5;
    }
    return 0;
}

std::string formatName(Format f) {
    switch (f) {
    case Format::PHD: return "phd";
    case Format::TUB: return "tub";
    case Format::PHD38: return "phd38";
    case Format::TR2: return "tr2";
    case Format::TR3_38: return "tr3_38";
    case Format::TR3_34: return "tr3_34";
    case Format::TR4: return "tr4";
    case Format::TRC: return "trc";
    }
    return "";
}

// Leaves out untouched when nothing matches, so callers must check the result before using it.
bool parseFormat(const std::string &name, Format &out) {
    std::string n;
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (char ch : name)
        n += char(std::tolower(static_cast<unsigned char>(ch)));
    // Plain "tr3" is no formatName, so it is mapped to one of the two TR3 layouts. This runs after
    // lowering the case, so "TR3" works too.
    if (n == "tr3") n = "tr3_38";
    for (Format f : allFormats())
        if (formatName(f) == n) {
            out = f;
            return true;
        }
    return false;
}

// Several layouts share an extension, so it does not identify the layout: ".tr2" stands for TR2
// and both TR3 forms.
std::string extensionFor(Format f) {
    switch (f) {
    case Format::PHD:
    case Format::PHD38: return ".phd";
    case Format::TUB: return ".tub";
    case Format::TR2:
    case Format::TR3_38:
    case Format::TR3_34: return ".tr2";
    case Format::TR4: return ".tr4";
    case Format::TRC: return ".trc";
    }
    return "";
}

std::string wrongExtensionFor(Format f) {
    switch (f) {
    case Format::PHD: return ".tub";
    case Format::TUB: return ".phd";
    case Format::PHD38: return ".tr2";
    case Format::TR2:
    case Format::TR3_38:
    case Format::TR3_34: return ".phd";
    case Format::TR4: return ".trc";
    case Format::TRC: return ".tr4";
    }
    return "";
}

// The word alone does not separate PHD from TUB, nor TR4 from TRC; those pairs return the same
// value.
uint32_t versionWord(Format f) {
    switch (f) {
    case Format::PHD:
    case Format::TUB: return 32;
    case Format::PHD38: return 38;
    case Format::TR2: return 45;
    case Format::TR3_38: return 0xFF180038u;
    case Format::TR3_34: return 0xFF180034u;
    case Format::TR4:
    case Format::TRC: return 0x00345254u;
    }
    return 0;
}

// The 0 returned for "no sky" equals kCharacterObjectId, so test for it before using the result as
// an object id.
uint32_t skyObjectId(int generation) {
    switch (generation) {
    case 2: return 254;
    case 3: return 355;
    case 4: return 459;
    case 5: return 454;
    default: return 0;
    }
}

void shadeVertex(RoomVertex &v, uint8_t r, uint8_t g, uint8_t b) {
    // Red goes in the low byte: r = 0x10, g = 0x20, b = 0x30 gives 0x302010.
    v.rgb = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
    v.fromRgb = true;
}

// Edge texels get coordinate 1 (left/top) or 255 (right/bottom): the reader moves them half a
// texel inwards.
TextureRect textureRegion(int page, int x, int y, int w, int h, uint16_t attribute, bool triangle) {
    TextureRect t;
    t.attribute = attribute;
    t.tile = uint16_t(page & 0xFF);
    auto corner = [](int px, bool right, int py, bool bottom) {
        Corner c;
        c.xCoordinate = right ? 255 : 1;
        c.xPixel = uint8_t(px);
        c.yCoordinate = bottom ? 255 : 1;
        c.yPixel = uint8_t(py);
        return c;
    };
    // These are the last texels inside the region, not one past it. With x = 192 and w = 64, x1 is
    // 255 and fits the byte in Corner, where 256 would wrap to 0.
    int x1 = x + w - 1, y1 = y + h - 1;
    t.corners[0] = corner(x, false, y, false);
    t.corners[1] = corner(x1, true, y, false);
    t.corners[2] = corner(x1, true, y1, true);
    if (!triangle) t.corners[3] = corner(x, false, y1, true);
    return t;
}

SpriteTexture spriteRegion(int page, int x, int y, int w, int h) {
    SpriteTexture s;
    s.tile = uint16_t(page);
    s.x = uint8_t(x);
    s.y = uint8_t(y);
    // A width of 16 gives 4351. The largest that fits is 255, giving 65535; 256 would wrap to 255.
    s.width = uint16_t(w * 256 + 255);
    s.height = uint16_t(h * 256 + 255);
    // The sides span 4 units per texel, centred in x and with the bottom edge at the origin: 16 x
    // 16 texels give left -32, right 32, top -64, bottom 0.
    s.left = int16_t(-w * 2);
    s.right = int16_t(w * 2);
    s.top = int16_t(-h * 4);
    s.bottom = 0;
    return s;
}

// Packs the function into bits 0-4, the sub-function into bits 8-14 and the end flag into bit 15;
// larger values are masked off. fdHeader(4, 2) is 0x0204, or 0x8204 when last.
uint16_t fdHeader(int function, int subFunction, bool last) {
    return uint16_t((function & 0x1F) | (subFunction & 0x7F) << 8 | (last ? 0x8000 : 0));
}

// The parameter takes bits 0-9 and the action bits 10-13, so action 1 with parameter 5 is 0x0405.
// Parameters above 1023 lose their upper bits.
uint16_t fdAction(int action, int parameter, bool last) {
    return uint16_t((parameter & 0x3FF) | (action & 0xF) << 10 | (last ? 0x8000 : 0));
}

FloorDataBuilder &FloorDataBuilder::portal(uint16_t room) {
    // Taken before the push, so it is the index of the header and not of the operand that follows.
    lastHeader = fd.size();
    fd.push_back(fdHeader(1));
    fd.push_back(room);
    return *this;
}

FloorDataBuilder &FloorDataBuilder::floorSlope(int8_t x, int8_t z) {
    lastHeader = fd.size();
    fd.push_back(fdHeader(2));
    // Going through uint8_t stops the sign bits of a negative x from overwriting z: x = -1, z = 2
    // gives 0x02FF.
    fd.push_back(uint16_t(uint8_t(x) | uint8_t(z) << 8));
    return *this;
}

FloorDataBuilder &FloorDataBuilder::ceilingSlope(int8_t x, int8_t z) {
    lastHeader = fd.size();
    fd.push_back(fdHeader(3));
    fd.push_back(uint16_t(uint8_t(x) | uint8_t(z) << 8));
    return *this;
}

FloorDataBuilder &FloorDataBuilder::trigger(int type, const std::vector<uint16_t> &actions) {
    lastHeader = fd.size();
    fd.push_back(fdHeader(4, type));
    fd.push_back(0x3E00); // setup word: timer 0, all activation bits
    // Bit 15 on the final action ends the action list. It is separate from bit 15 of the header,
    // which finish sets to end the sector's functions, so callers need not pass last to fdAction.
    for (size_t i = 0; i < actions.size(); ++i)
        fd.push_back(uint16_t(actions[i] | (i + 1 == actions.size() ? 0x8000 : 0)));
    return *this;
}

FloorDataBuilder &FloorDataBuilder::kill() {
    lastHeader = fd.size();
    fd.push_back(fdHeader(5));
    return *this;
}

FloorDataBuilder &FloorDataBuilder::climb() {
    lastHeader = fd.size();
    fd.push_back(fdHeader(6, 0x0F));
    return *this;
}

FloorDataBuilder &FloorDataBuilder::corners(int code, uint16_t cornerWord) {
    lastHeader = fd.size();
    // The code goes straight into the function field without a check, and the corner word is
    // stored as already packed by the caller.
    fd.push_back(fdHeader(code));
    fd.push_back(cornerWord);
    return *this;
}

FloorDataBuilder &FloorDataBuilder::monkey() {
    lastHeader = fd.size();
    fd.push_back(fdHeader(19));
    return *this;
}

// With no function added, the result is 0, the index that means no floor data. Otherwise the end
// flag goes on the latest header: after portal and kill, only the kill header carries it. The
// index is cut to 16 bits, so a sector must start within the first 65536 words.
uint16_t FloorDataBuilder::finish() {
    if (lastHeader == SIZE_MAX) return 0;
    fd[lastHeader] |= 0x8000;
    return uint16_t(start);
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
    // Binary mode keeps the bytes unchanged on Windows, where text mode would expand newline
    // bytes.
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    // An empty file is a valid fixture; fwrite must not see the null data pointer of an empty vector.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands on the left so that it runs even after a short write. Its result counts
    // because buffered bytes may only reach the disk here, and a full disk can show up this late.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = path + ": write failed";
    return ok;
}

bool writeLevelFile(const std::string &path, const LevelDesc &level, Format format, const Breakage &breakage,
                    std::string *error) {
    return writeFile(path, writeLevel(level, format, breakage), error);
}

} // namespace levelgen
