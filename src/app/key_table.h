// Every key of the view in one table: the keys, the modifier, the mode, the action and the text
// the README's key table shows. The frame's key snapshot and the one "pressed this frame" rule
// live here too; input handling dispatches the table's actions (app/input.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a binding does. Held bindings are read from the snapshot by the world step (the
// character's control) and the free camera; the others act once per press.
enum class KeyAction : uint8_t {
    CharacterControl, // held: the walking character's keys
    FlyCamera,        // held: the free camera's keys
    CameraHome,
    TurnSelection,
    CycleGizmo,
    TextureUnit,
    ToggleItems,
    ToggleStatics,
    ToggleAlphaFaces,
    ToggleRoomBoxes,
    ToggleItemLabels,
    ScrollStaticList,
    ToggleWalk,
    WalkOrFlyHere,
    ToggleSsao,
    ToggleBloom,
    ToggleSectorDebug,
    ToggleProfiler,
    ToggleTextureViewer,
    ToggleLetterbox,
    ToggleHelp,
    ToggleShelves,
    Record30,
    Record60,
    Screenshot,
    ToggleMipMapping,
    StepResolution,
    StepFrameRate,
    OpenFileBrowser,
    ExportLevel,
    ExportObject,
    ToggleDebugText,
    ToggleInspector,
    ToggleExplorer,
    ToggleKeysWindow,
    ToggleSectorDebugWalking,
    FullScreen,
    DropOrQuit,
    SaveLevel,
    UndoEdit,
    RedoEdit,
};

enum class KeyWhen : uint8_t { Pressed, Held };
enum class KeyMode : uint8_t { Any, Walking };
// A key that must be held with the binding's key: none, left Ctrl (Shift up), left Ctrl and either
// Shift, either Alt.
enum class KeyModifier : uint8_t { None, LeftCtrl, LeftCtrlShift, Alt };

struct KeyBinding {
    KeyAction action;
    int keys[4]; // virtual-key codes; unused places are 0. The action learns which one it was.
    KeyWhen when;
    KeyModifier modifier;
    KeyMode mode;
    const char *keyText;  // the README's key column
    const char *helpText; // the README's action column
};

extern const KeyBinding kKeyBindings[];
extern const size_t kKeyBindingCount;

// Where the Keys window lists a binding, in the window's order.
enum class KeyGroup : uint8_t { Walking, Flying, EditMode, Views, Capture };
constexpr int kKeyGroupCount = 5;
KeyGroup keyGroup(KeyAction action);
const char *keyGroupName(KeyGroup group);

// The rows of the README's key table, "| keys | action |" a line, in the table's order.
std::string keyTableMarkdown();

// One frame's keyboard, indexed by virtual-key code: what is held (0x80) and what went down
// since the last frame. A key counts as down above 5 and as pressed at 6 or more after 4 or less.
struct FrameKeys {
    uint8_t held[256] = {};    // down at any moment since the last frame (quick taps included)
    uint8_t down[256] = {};    // down at this moment: the free camera moves only while a key is
    uint8_t pressed[256] = {}; // went down since the last frame: acts once per press
    uint8_t previous[256] = {};
    bool heldBack = false; // the file browser had the keys: none counts until every key is up
};

// Takes the frame's snapshot (null tables: no key at all, as while a panel has the keys) and
// works out what was pressed since the last one.
void advanceFrameKeys(FrameKeys &keys, const uint8_t *latched, const uint8_t *now);
// A frame whose keys are a panel's (its text field is typed in): no key acts, and a key still
// held when the view has the keys again is no new press.
void muteFrameKeys(FrameKeys &keys, const uint8_t *latched);
inline bool keyHeld(const FrameKeys &keys, int code) { return keys.held[code] > 5; }
inline bool keyPressed(const FrameKeys &keys, int code) { return keys.pressed[code] != 0; }
// Whether the binding's modifier is held.
bool modifierHeld(const FrameKeys &keys, KeyModifier modifier);
