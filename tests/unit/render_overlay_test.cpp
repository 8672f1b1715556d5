// The debug overlay's list arithmetic, label texts and name table, and the sprite picture rules.
#include <gtest/gtest.h>

#include <string>

#include "level/records.h"
#include "render/object_type_names.h"
#include "render/overlay_lists.h"
#include "render/sprites.h"
#include "sim/edit_mode.h"

namespace {

// Lists the drawn rows as text, walking the range as a caller would: last is included, and each
// row is still tested because the range may be wider than what is visible. A failed check in here
// is recorded without stopping the test, so the returned text is compared as well.
std::string visibleRows(float scroll, int32_t count) {
    std::string out;
    int32_t first, last;
    listRowRange(scroll, count, first, last);
    for (int32_t i = first; i <= last; ++i)
        if (listRowVisible(i, scroll)) out += (out.empty() ? "" : ",") + std::to_string(i);
    // The range must not leave out a visible row.
    for (int32_t i = 0; i < count; ++i) {
        if (listRowVisible(i, scroll)) {
            EXPECT_TRUE(i >= first && i <= last) << scroll << " row " << i;
        }
    }
    return out;
}

// Row i lies at i * 300 - scroll and is drawn when that is strictly between -1000 and 1000. At
// scroll 450, row 4 is at 750 and drawn, while row 5 is at 1050 and left out.
TEST(OverlayLists, RowsWithinAThousandUnitsOfTheScrollAreDrawn) {
    struct Case {
        float scroll;
        int32_t count;
        const char *rows;
    };
    const Case cases[] = {
        {0, 10, "0,1,2,3"},        // 900 in, 1200 out
        {450, 10, "0,1,2,3,4"},    // -450 .. 750
        {1000, 10, "1,2,3,4,5,6"}, // row 0 sits at exactly -1000: out
        {-700, 10, "0"},           // 700 in, 1000 (row 1) out
        {2700, 10, "6,7,8,9"},     // the end of the list
        {600, 3, "0,1,2"},         {0, 0, ""}, {-5000, 10, ""}, {99999, 10, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(visibleRows(c.scroll, c.count), c.rows) << c.scroll << " of " << c.count;
    EXPECT_FLOAT_EQ(listRowOffset(4, 450), 750);
}

// A target below 0 becomes 0, and one at or past count * 300 goes back to the last row at (count -
// 1) * 300. With three rows, 900 becomes 600, but anything from 600 up to just under 900 is kept
// as it is.
TEST(OverlayLists, ScrollTargetsStayInsideTheList) {
    struct Case {
        float target;
        int32_t count;
        float clamped;
    };
    const Case cases[] = {
        {2000, 3, 600}, // three movables: the last row
        {900, 3, 600},  // at the end is past it
        {899, 3, 899},  // just below the end stays
        {-1, 3, 0},     {-1500, 3, 0}, {300, 3, 300},
        {0, 0, 0},      {1500, 0, 0}, // an empty list holds at 0 instead of flipping between 0 and -300
        {0, 1, 0},      {300, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(clampScrollTarget(c.target, c.count), c.clamped) << c.target << " of " << c.count;
}

// In the generation 4 cases the second line is the type's name, or its number when the table has
// none. The generation 3 and 5 cases show the OCB, animation and flags instead, even for type 0,
// which has a name in the table.
TEST(OverlayLabels, ItemLinesNameTheTypeOrShowTheAnimationState) {
    struct Case {
        int32_t generation, index;
        int16_t type, ocb;
        uint16_t flags;
        int32_t animation;
        const char *line1, *line2;
    };
    // The hexadecimal fields are four digits wide and cover 16 bits: 0x12 is padded to 0x0012, and
    // an OCB of -1 prints as 0xffff rather than with eight digits.
    const Case cases[] = {
        {4, 0, 0, 0, 0, 0, "Item 0", "LARA"},
        {4, 7, 464, 0, 0, 0, "Item 7", "MISC_SPRITES"},
        {4, 8, 465, 0, 0, 0, "Item 8", "Type 465"}, // outside the table
        {4, 9, -3, 0, 0, 0, "Item 9", "Type -3"},
        {3, 2, 0, 0x12, 0x3E00, 5, "Item 2 OCB:0x0012", "Anim 5 flags:0x3e00"},
        {5, 1, 1000, -1, 0, 0, "Item 1 OCB:0xffff", "Anim 0 flags:0x0000"},
    };
    for (const Case &c : cases) {
        Item item;
        // The number printed after "OCB:" is read from intensity2, so that is the field to fill
        // here.
        item.typeId = c.type, item.intensity2 = c.ocb, item.flags = c.flags,
        item.currentAnimation = c.animation;
        char a[64], b[64];
        itemLabelLines(c.generation, c.index, item, a, sizeof a, b, sizeof b);
        EXPECT_STREQ(a, c.line1);
        EXPECT_STREQ(b, c.line2);
    }
    char text[64];
    // A card has a single line, so a type without a name falls back to both numbers, the 2 passed
    // in and the type. Generation 3 gets this form even for type 0, since the names belong to
    // generation 4.
    movableCardLabel(4, 2, 0, text, sizeof text);
    EXPECT_STREQ(text, "LARA");
    movableCardLabel(4, 2, 465, text, sizeof text);
    EXPECT_STREQ(text, "Mov 2 465");
    movableCardLabel(3, 2, 0, text, sizeof text);
    EXPECT_STREQ(text, "Mov 2 0");
}

// Names are found by position, so one entry lost or doubled would shift all those after it. The
// spots are spread from the first id to the last, 464, to catch such a shift.
TEST(OverlayLabels, NameTableHoldsTheFourthGenerationTypes) {
    EXPECT_EQ(kObjectTypeNameCount, 465);
    const std::pair<int, const char *> spots[] = {
        {0, "LARA"},
        {30, "HAIR"},
        {100, "SAS_CAPTAIN_MIP"},
        {230, "KEY_ITEM8_COMBO2"},
        {349, "PISTOLS_ITEM"},
        {406, "LARA_START_POS"},
        {459, "HORIZON"},
        {464, "MISC_SPRITES"},
    };
    for (auto [id, name] : spots)
        EXPECT_STREQ(objectTypeName(id), name) << id;
    // Ids on either side of the table give a null pointer, which callers must test before using
    // the name as text.
    EXPECT_EQ(objectTypeName(465), nullptr);
    EXPECT_EQ(objectTypeName(-1), nullptr);
    EXPECT_EQ(objectTypeName(70000), nullptr);
}

// The picture is frame / 30 modulo the sequence length: 95 / 30 is 3, and 3 % 4 is 3. Length 0
// needs its own answer because the modulo would divide by zero. Read unsigned, frame -1 gives
// 143165576 % 3 = 2, where signed division would give 0.
TEST(Sprites, FramePicksThePictureEveryThirtyFrames) {
    EXPECT_EQ(spritePicture(95, 4), 3);
    EXPECT_EQ(spritePicture(29, 4), 0);
    EXPECT_EQ(spritePicture(30, 4), 1);
    EXPECT_EQ(spritePicture(500, 0), 0); // a sequence of length 0 has one picture
    EXPECT_EQ(spritePicture(-1, 3), static_cast<int32_t>(4294967295u / 30 % 3)); // the frame read unsigned
}

// A 4096 by 2048 atlas holds 16 by 8 cells of 256 pixels, so tile 17 is column 1, row 1, which
// adds 1/16 to u and 1/8 to v.
TEST(Sprites, TileSelectsTheAtlasCell) {
    SpriteTexture t;
    t.tile = 17, t.x = 64, t.y = 32;
    // Sizes are in 1/256 of a pixel: the high byte carries 32 and 16, the low byte 255. The item
    // rectangle comes out 1/256 of a pixel short of 32, the room rectangle exactly 32.
    t.width = 32 * 256 + 255, t.height = 16 * 256 + 255;
    const SpriteRect item = spriteRect(t, 4096, 2048, false), room = spriteRect(t, 4096, 2048, true);
    EXPECT_FLOAT_EQ(item.u, 64.0f / 4096 + 1.0f / 16);
    EXPECT_FLOAT_EQ(item.v, 32.0f / 2048 + 1.0f / 8);
    EXPECT_FLOAT_EQ(item.du, (32 * 256 - 1) / (256.0f * 4096));
    EXPECT_FLOAT_EQ(room.du, 32.0f / 4096);
    EXPECT_FLOAT_EQ(room.dv, 16.0f / 2048);
}

} // namespace
