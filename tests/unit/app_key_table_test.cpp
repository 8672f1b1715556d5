// The key table: the one "pressed this frame" rule, the bindings' keys, and the README's key
// table, which must say what the table binds.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/key_table.h"
#include "base/key_codes.h"

namespace {

TEST(KeyTable, PressedIsTrueForExactlyOneSnapshotPerPress) {
    FrameKeys keys;
    uint8_t now[256] = {};
    // Snapshot values as the keyboard reports them: 0x80/0x81 down, 0/1 up (bit 0 is a toggle).
    const uint8_t sequence[] = {0x00, 0x80, 0x80, 0x01, 0x81, 0x00, 0x81};
    const bool expected[] = {false, true, false, false, true, false, true};
    for (size_t i = 0; i < sizeof sequence; ++i) {
        now['A'] = sequence[i];
        advanceFrameKeys(keys, now, now);
        EXPECT_EQ(keyPressed(keys, 'A'), expected[i]) << "snapshot " << i;
        EXPECT_EQ(keyHeld(keys, 'A'), (sequence[i] & 0x80) != 0) << "snapshot " << i;
    }
    // A muted frame (a panel has the keys) holds nothing, and a key still down afterwards is a
    // new press.
    advanceFrameKeys(keys, nullptr, nullptr);
    EXPECT_FALSE(keyHeld(keys, 'A'));
    EXPECT_FALSE(keyPressed(keys, 'A'));
    advanceFrameKeys(keys, now, now);
    EXPECT_TRUE(keyPressed(keys, 'A'));
}

TEST(KeyTable, AKeyHeldThroughAPanelsTypingIsNoPressAfterwards) {
    FrameKeys keys;
    uint8_t latched[256] = {};
    latched[VK_ESCAPE] = 0x80; // the Escape that ends the typing, still down afterwards
    muteFrameKeys(keys, latched);
    EXPECT_FALSE(keyPressed(keys, VK_ESCAPE));
    EXPECT_FALSE(keyHeld(keys, VK_ESCAPE));
    latched['H'] = 0x80; // and a key first pressed when the view has the keys again
    advanceFrameKeys(keys, latched, latched);
    EXPECT_FALSE(keyPressed(keys, VK_ESCAPE));
    EXPECT_TRUE(keyHeld(keys, VK_ESCAPE));
    EXPECT_TRUE(keyPressed(keys, 'H'));
}

TEST(KeyTable, EveryPressedKeyBelongsToOneActionAndModifier) {
    std::set<std::tuple<int, int, int>> seen; // key, modifier, action
    for (size_t i = 0; i < kKeyBindingCount; ++i) {
        const KeyBinding &b = kKeyBindings[i];
        EXPECT_NE(b.keys[0], 0) << b.keyText;
        for (int k = 0; k < 4 && b.keys[k] != 0; ++k)
            EXPECT_TRUE(seen.insert({b.keys[k], int(b.modifier), int(b.action)}).second)
                << b.keyText << " binds a key twice";
    }
}

TEST(KeyTable, TheReadmeListsExactlyTheTable) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md";
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const std::string header = "| Key | Action |\n|---|---|\n";
    const size_t start = text.find(header);
    ASSERT_NE(start, std::string::npos) << "the README has no key table";
    const size_t rows = start + header.size();
    const size_t end = text.find("\n\n", rows);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(rows, end + 1 - rows), keyTableMarkdown());
}

} // namespace
