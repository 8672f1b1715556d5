// The window "Keys": every binding of the key table with what it does, in groups (walking,
// flying, edit mode, views, capture), filtered by a search box. The list itself is a model
// without Dear ImGui, so that its grouping and filter can be tested alone.
#pragma once

#include "app/key_table.h"
#include "app/panels/panel_frame.h"

#include <string>
#include <string_view>
#include <vector>

// One group of the shown list: the indices into kKeyBindings that pass the filter, in table order.
struct KeysGroupRows {
    KeyGroup group;
    std::vector<size_t> bindings;
};

// The groups in the window's order, each with the bindings whose keys, action text or group name
// hold every word of `search` (any case); groups left empty are left out.
std::vector<KeysGroupRows> listedKeys(std::string_view search);

// A binding's keys as the window shows them: the README's code marks taken away.
std::string plainKeyText(const char *keyText);

struct KeysPanel {
    bool open = false;
    bool focusSearch = false; // the next frame puts the keyboard in the search box
    char search[96] = {};
    PanelRect rect;
    struct Look {
        bool open = false;
        size_t search = 0;
        float scroll = 0;
        bool operator==(const Look &) const = default;
    };
    Look lastLook;
};

// H or a click on the help panel: opens the window with the keyboard in its search box, or
// closes it.
void toggleKeysPanel(KeysPanel &panel);
// The window's frame inside the panels' frame. True when what it shows changed.
bool buildKeysPanel(KeysPanel &panel);
