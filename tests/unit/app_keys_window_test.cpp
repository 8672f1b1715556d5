// The Keys window's list: every binding in exactly one group, in the table's order, and a search
// that keeps the bindings holding all of its words.
#include "app/panels/keys_panel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {
std::vector<std::string> keysOf(const std::vector<KeysGroupRows> &groups) {
    std::vector<std::string> keys;
    for (const KeysGroupRows &g : groups)
        for (size_t i : g.bindings)
            keys.push_back(kKeyBindings[i].keyText);
    return keys;
}
} // namespace

TEST(KeysWindow, WithoutASearchEveryBindingIsListedOnceInGroupOrder) {
    const std::vector<KeysGroupRows> groups = listedKeys("");
    ASSERT_EQ(groups.size(), static_cast<size_t>(kKeyGroupCount)); // no group is empty
    std::set<size_t> seen;
    for (size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(static_cast<int>(groups[g].group), static_cast<int>(g));
        for (size_t n = 0; n < groups[g].bindings.size(); ++n) {
            const size_t i = groups[g].bindings[n];
            EXPECT_TRUE(seen.insert(i).second) << kKeyBindings[i].keyText;
            EXPECT_EQ(keyGroup(kKeyBindings[i].action), groups[g].group) << kKeyBindings[i].keyText;
            if (n > 0) {
                EXPECT_LT(groups[g].bindings[n - 1], i) << "table order";
            }
        }
    }
    EXPECT_EQ(seen.size(), kKeyBindingCount);
}

TEST(KeysWindow, ASearchKeepsTheBindingsWithAllItsWords) {
    struct Case {
        const char *search;
        std::vector<std::string> keys;
    } cases[] = {
        {"record", {"F9", "F10"}},
        {"RECORD  30", {"F9"}},                              // any case, blanks between words
        {"walking ctrl", {"Ctrl, Z, End", "left Ctrl + D"}}, // the group's name counts as a word
        {"F3", {"F3"}},                                      // a key by its name
        {"left of 1", {"`` ` `` (left of 1), `;`"}},         // the key's text without code marks
        {"capture", {"F9", "F10", "F11", "left Ctrl + E", "left Ctrl + Shift + E"}}, // a group by its name
        {"no such key at all", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keysOf(listedKeys(c.search)), c.keys) << c.search;
}

TEST(KeysWindow, KeysAreShownWithoutTheReadmesCodeMarks) {
    EXPECT_EQ(plainKeyText("`` ` `` (left of 1), `;`"), "` (left of 1), ;");
    EXPECT_EQ(plainKeyText("`.`, `,`"), "., ,");
    EXPECT_EQ(plainKeyText("left Ctrl + O"), "left Ctrl + O");
}

TEST(KeysWindow, HTogglesTheWindowWithTheKeyboardInItsSearch) {
    KeysPanel panel;
    toggleKeysPanel(panel);
    EXPECT_TRUE(panel.open);
    EXPECT_TRUE(panel.focusSearch);
    toggleKeysPanel(panel);
    EXPECT_FALSE(panel.open);
    EXPECT_FALSE(panel.focusSearch);
}
