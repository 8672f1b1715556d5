// The artwork. The panel pictures share one layout, so that each highlight image lights exactly
// its part of the base picture when it is added over it.
#include "hudgen/artwork.h"

#include <cmath>

#include "hudgen/zip.h"

namespace hudgen {

namespace {

constexpr int kPanelW = 256, kPanelH = 128;
constexpr Rgba kBlack{0, 0, 0, 255};

// --- the mouse and keyboard layout (panel pixels) ---
constexpr float kMouseX0 = 30, kMouseY0 = 22, kMouseX1 = 74, kMouseY1 = 106;
constexpr float kMouseMid = (kMouseX0 + kMouseX1) / 2, kButtonsEnd = 56;

Shape mouseBody() { return roundRect(kMouseX0, kMouseY0, kMouseX1, kMouseY1, 21); }
Shape leftButton() {
    return both(mouseBody(), roundRect(kMouseX0, kMouseY0, kMouseMid - 1.5f, kButtonsEnd, 3));
}
Shape rightButton() {
    return both(mouseBody(), roundRect(kMouseMid + 1.5f, kMouseY0, kMouseX1, kButtonsEnd, 3));
}
Shape wheel() { return roundRect(kMouseMid - 4, 28, kMouseMid + 4, 48, 4); }

// Four arrows around the mouse: it moves.
void arrows(Picture &p, Rgba colour) {
    float cy = (kMouseY0 + kMouseY1) / 2;
    fill(p, triangle(8, cy, 20, cy - 8, 20, cy + 8), colour);
    fill(p, triangle(96, cy, 84, cy - 8, 84, cy + 8), colour);
    fill(p, triangle(kMouseMid, 4, kMouseMid - 8, 16, kMouseMid + 8, 16), colour);
    fill(p, triangle(kMouseMid, 124, kMouseMid - 8, 112, kMouseMid + 8, 112), colour);
}

// Seven keys in each of three rows, then a space bar.
void keys(Picture &p, Rgba colour) {
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 7; ++k) {
            float x = 114 + row * 4 + k * 18, y = 32 + row * 18;
            fill(p, roundRect(x, y, x + 15, y + 15, 3), colour);
        }
    fill(p, roundRect(150, 86, 222, 100, 3), colour);
}

Picture panelBase() {
    Picture p = blankPicture(kPanelW, kPanelH);
    fill(p, roundRect(1, 1, kPanelW - 1, kPanelH - 1, 14), kPanelBack);
    fill(p, mouseBody(), {96, 102, 118, 255});
    fill(p, leftButton(), {128, 134, 150, 255});
    fill(p, rightButton(), {128, 134, 150, 255});
    fill(p, wheel(), {44, 46, 56, 255});
    arrows(p, {70, 74, 88, 255});
    fill(p, roundRect(108, 26, 248, 106, 6), {52, 57, 70, 255});
    keys(p, {92, 98, 114, 255});
    return p;
}

// Highlights are added to the base picture: black adds nothing, so they are opaque DXT1.
Picture highlight(const Shape &part, Rgba colour) {
    Picture p = blankPicture(kPanelW, kPanelH, kBlack);
    fill(p, part, colour);
    return p;
}

Picture leftButtonLit() { return highlight(leftButton(), kLeftButtonLit); }
Picture rightButtonLit() { return highlight(rightButton(), {40, 150, 255, 255}); }
Picture wheelLit() { return highlight(wheel(), {90, 255, 90, 255}); }
Picture movementLit() {
    Picture p = blankPicture(kPanelW, kPanelH, kBlack);
    arrows(p, {255, 220, 60, 255});
    return p;
}
Picture keysLit() {
    Picture p = blankPicture(kPanelW, kPanelH, kBlack);
    keys(p, {60, 210, 255, 255});
    return p;
}

// --- the loading emblem ---
constexpr int kEmblem = 128;

// The emblem is drawn with -1..1 on both axes of a 16:9 view: the disk is drawn narrower by 9/16
// so that it looks square on screen. u, v run 0..1 over the disk, v down.
Shape onDisk(Shape unitShape) {
    constexpr float kSide = 112, kWidth = kSide * 9 / 16;
    return [=](float x, float y) {
        return unitShape((x - kEmblem / 2.0f) / kWidth + 0.5f, (y - (kEmblem - kSide) / 2) / kSide);
    };
}

Picture floppyDisk() {
    Picture p = blankPicture(kEmblem, kEmblem);
    Shape cutCorner = [](float u, float v) { return (1 - u) + v < 0.09f; };
    fill(p, onDisk(without(roundRect(0, 0, 1, 1, 0.04f), cutCorner)), kFloppyBody);
    fill(p, onDisk(roundRect(0.24f, 0, 0.76f, 0.36f, 0.01f)), {192, 196, 206, 255});
    fill(p, onDisk(roundRect(0.56f, 0.06f, 0.67f, 0.29f, 0.01f)), {30, 32, 44, 255});
    fill(p, onDisk(roundRect(0.12f, 0.54f, 0.88f, 1.0f, 0.03f)), {242, 238, 222, 255});
    for (float v : {0.68f, 0.78f, 0.88f})
        fill(p, onDisk(segment(0.2f, v, 0.8f, v, 0.014f)), {110, 130, 200, 255});
    // The emblem's quad puts texture row 0 at the bottom: store the disk upside down.
    flipRows(p);
    return p;
}

Picture spiral() {
    Picture p = blankPicture(kEmblem, kEmblem);
    shade(p, [](float x, float y) {
        float dx = x - kEmblem / 2.0f, dy = y - kEmblem / 2.0f;
        float r = std::sqrt(dx * dx + dy * dy) / (kEmblem / 2.0f - 2);
        if (r > 1 || r < 0.1f) return Rgba{};
        // Two arms: the phase along the arm against the turns made outward.
        float turn = std::atan2(dy, dx) / 6.2831853f;
        float phase = turn * 2 - r * 2.5f;
        phase -= std::floor(phase);
        if (std::fabs(phase - 0.5f) > 0.1f + 0.12f * r) return Rgba{};
        return Rgba{255, uint8_t(230 - 120 * r), uint8_t(80 - 60 * r),
                    uint8_t(255 * (1.1f - r > 1 ? 1 : 1.1f - r))};
    });
    fill(p, ellipse(kEmblem / 2.0f, kEmblem / 2.0f, 9, 9), {255, 235, 120, 255});
    return p;
}

} // namespace

Box leftButtonBox() { return {kMouseX0, kMouseY0, kMouseMid - 1.5f, kButtonsEnd}; }

const std::vector<HudPicture> &hudPictures() {
    // The emblem's pictures are stored, the panel's (mostly black) deflated: both kinds of member.
    static const std::vector<HudPicture> pictures = {
        {"FloppyDisk1.dds", Dxt::dxt3, false, floppyDisk},
        {"spiral2.dds", Dxt::dxt3, false, spiral},
        {"MouseKeyboard1.dds", Dxt::dxt3, true, panelBase},
        {"MouseKeyboard2.dds", Dxt::dxt1, true, leftButtonLit},
        {"MouseKeyboard3.dds", Dxt::dxt1, true, rightButtonLit},
        {"MouseKeyboard4.dds", Dxt::dxt1, true, wheelLit},
        {"MouseKeyboard5.dds", Dxt::dxt1, true, movementLit},
        {"MouseKeyboard6.dds", Dxt::dxt1, true, keysLit},
    };
    return pictures;
}

std::vector<uint8_t> hudArchive() {
    std::vector<ZipMember> members;
    for (const HudPicture &h : hudPictures())
        members.push_back({h.member, encodeDds(h.draw(), h.format), h.deflated});
    return zipArchive(members);
}

} // namespace hudgen
