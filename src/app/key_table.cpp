// The key bindings of the view, in the order the README lists them.
#include "app/key_table.h"

#include "base/key_codes.h"

namespace {
using A = KeyAction;
using W = KeyWhen;
using M = KeyModifier;
// Shorthand that keeps the rows short. Only the left Ctrl + D row departs from it, with
// KeyMode::Walking. It and the aliases above belong to this source file alone, and keyGroup uses A
// as well.
constexpr KeyMode kAny = KeyMode::Any;
} // namespace

// Each row fills KeyBinding by position: action, keys, when, modifier, mode, key text, help text.
// A key list shorter than four is padded with 0, but the row for 1, 2, 3, 4 fills all four places,
// so a reader must stop at the array's size and not count on a closing 0. One key may stand in
// several rows: 3 switches a texture unit and also the items, and E flies, exports the level or
// exports an object. The header's extern declaration gives this const array external linkage;
// without it, const would keep the table private to this source file.
const KeyBinding kKeyBindings[] = {
    {A::CharacterControl,
     {VK_UP},
     W::Held,
     M::None,
     kAny,
     "Up (hold)",
     "walking: run forward along the character's heading; with left Shift: walk"},
    {A::CharacterControl,
     {VK_DOWN},
     W::Held,
     M::None,
     kAny,
     "Down (hold)",
     "walking: hop back; with left Shift: walk back"},
    {A::CharacterControl,
     {VK_LEFT, VK_RIGHT},
     W::Held,
     M::None,
     kAny,
     "Left, Right (hold)",
     "walking: turn; with left Shift: side-step"},
    {A::TurnSelection,
     {VK_MENU},
     W::Pressed,
     M::None,
     kAny,
     "Alt",
     "walking: get ready to jump: then Up, Down, Left or Right jumps that way, nothing jumps straight up; "
     "while "
     "running: a running jump. Flying: turns the selected object a quarter turn"},
    {A::CharacterControl,
     {VK_CONTROL, 'Z', VK_END},
     W::Held,
     M::None,
     kAny,
     "Ctrl, Z, End",
     "walking: crouch (in a jump: reach up), roll, turn right (held while turning: a fast turn)"},
    {A::CycleGizmo,
     {VK_CONTROL},
     W::Pressed,
     M::None,
     kAny,
     "Ctrl",
     "flying, with an object selected: a sector grid through it, horizontal, then vertical (facing the "
     "camera), "
     "then none"},
    {A::FlyCamera,
     {'W', 'S'},
     W::Held,
     M::None,
     kAny,
     "W, S (hold)",
     "fly forward, backward (8 units a frame)"},
    {A::FlyCamera,
     {'A', 'D'},
     W::Held,
     M::None,
     kAny,
     "A, D (hold)",
     "fly sideways, to the left, to the right"},
    {A::FlyCamera, {'Q', 'E'}, W::Held, M::None, kAny, "Q, E (hold)", "fly straight down, up"},
    {A::FlyCamera,
     {VK_SHIFT},
     W::Held,
     M::None,
     kAny,
     "Shift (hold)",
     "with W, A, S, D, Q, E: ten times the speed"},
    {A::CameraHome,
     {VK_HOME},
     W::Pressed,
     M::None,
     kAny,
     "Home",
     "put the free camera back behind the character, where the follow camera stands; without a character, "
     "where it stood when the level came in"},
    {A::TextureUnit,
     {'1', '2', '3', '4'},
     W::Pressed,
     M::None,
     kAny,
     "1, 2, 3, 4",
     "texture units 0 to 3 on or off (1 is the level's textures: \"Texture unit 0 off\", ...)"},
    {A::ToggleItems,
     {'3'},
     W::Pressed,
     M::None,
     kAny,
     "3",
     "also hides or shows every item but the character (\"Items hidden, texture unit 2 on\", ...)"},
    {A::ToggleStatics,
     {'4'},
     W::Pressed,
     M::None,
     kAny,
     "4",
     "also hides or shows the static meshes (\"Static meshes hidden, texture unit 3 on\", ...)"},
    {A::ToggleAlphaFaces,
     {'5'},
     W::Pressed,
     M::None,
     kAny,
     "5",
     "translucent faces on or off (\"Translucent faces on\" / \"Translucent faces off\")"},
    {A::ToggleRoomBoxes,
     {'6'},
     W::Pressed,
     M::None,
     kAny,
     "6",
     "room boxes on or off (\"Room boxes on\" / \"Room boxes off\")"},
    {A::ToggleItemLabels,
     {'7'},
     W::Pressed,
     M::None,
     kAny,
     "7",
     "item labels on or off (\"Item labels on\" / \"Item labels off\"): green labels over every item within "
     "8184 units, its number and (fourth generation) its type name, or (other generations) its OCB, "
     "animation "
     "and flags"},
    {A::ScrollStaticList,
     {VK_OEM_3, VK_OEM_1},
     W::Pressed,
     M::None,
     kAny,
     "`` ` `` (left of 1), `;`",
     "scroll the left side list of edit mode (static meshes) five entries on, back"},
    {A::ToggleWalk,
     {VK_TAB},
     W::Pressed,
     M::None,
     kAny,
     "Tab",
     "switch between walking the character and flying (flying shows cinema bars)"},
    {A::WalkOrFlyHere,
     {'C'},
     W::Pressed,
     M::None,
     kAny,
     "C",
     "switch between walking and flying; leaving the walk puts the character where the camera is"},
    {A::ToggleSsao,
     {'N'},
     W::Pressed,
     M::None,
     kAny,
     "N",
     "ambient occlusion on or off (\"SSAO on\" / \"SSAO off\")"},
    {A::ToggleBloom, {'B'}, W::Pressed, M::None, kAny, "B", "bloom on or off (\"Bloom on\" / \"Bloom off\")"},
    {A::ToggleSectorDebug,
     {vkF(1)},
     W::Pressed,
     M::None,
     kAny,
     "F1",
     "sector debug view on or off (\"Sector debug view on\" / \"Sector debug view off\"): the sector grid of "
     "the character's room at floor and ceiling height, and the floor points of its sector"},
    {A::ToggleProfiler,
     {vkF(2)},
     W::Pressed,
     M::None,
     kAny,
     "F2",
     "profiler overlay on or off (\"Profiler on\" / \"Profiler off\"); click a section's marker to plot its "
     "history"},
    {A::ToggleTextureViewer,
     {vkF(3)},
     W::Pressed,
     M::None,
     kAny,
     "F3",
     "the window \"Textures\" on or off: the level's texture pages, the texel under the pointer and the "
     "object-texture rectangles that use it; the program's own textures on a second tab"},
    {A::ToggleLetterbox,
     {vkF(4)},
     W::Pressed,
     M::None,
     kAny,
     "F4",
     "letterbox (cinema bars) on or off (\"Letterbox on\" / \"Letterbox off\")"},
    {A::ToggleHelp,
     {vkF(5)},
     W::Pressed,
     M::None,
     kAny,
     "F5",
     "help panel (lower right) in or out; it slides out by itself just after start-up"},
    {A::ToggleShelves,
     {vkF(6)},
     W::Pressed,
     M::None,
     kAny,
     "F6",
     "hide or show the side lists and the \"Edit Mode\" banner of edit mode (\"Side lists hidden\" / "
     "\"Side lists shown\")"},
    {A::Record30,
     {vkF(9)},
     W::Pressed,
     M::None,
     kAny,
     "F9",
     "start or stop recording the view at 30 frames per second (VideoCapture_0000.avi, ...)"},
    {A::Record60,
     {vkF(10)},
     W::Pressed,
     M::None,
     kAny,
     "F10",
     "start or stop recording the view at 60 frames per second; either key stops a running recording"},
    {A::Screenshot,
     {vkF(11)},
     W::Pressed,
     M::None,
     kAny,
     "F11",
     "screenshot of the view (ScreenShot_0000.bmp, ...)"},
    {A::ToggleMipMapping, {'M'}, W::Pressed, M::None, kAny, "M", "mip-mapping on or off"},
    {A::StepResolution,
     {VK_OEM_PERIOD, VK_OEM_COMMA},
     W::Pressed,
     M::None,
     kAny,
     "`.`, `,`",
     "next / previous render resolution (40 x 30 up to 1280 x 720, wrapping; 640 x 480 at start)"},
    {A::StepFrameRate,
     {'V'},
     W::Pressed,
     M::None,
     kAny,
     "V",
     "step the frame-rate setting 60, 1000, 5, 30 (\"Frame rate setting 1000\", ...; pacing stays at 60 "
     "frames per second)"},
    {A::OpenFileBrowser,
     {'O'},
     W::Pressed,
     M::LeftCtrl,
     kAny,
     "left Ctrl + O",
     "open the file browser (above)"},
    {A::ExportLevel,
     {'E'},
     W::Pressed,
     M::LeftCtrl,
     kAny,
     "left Ctrl + E",
     "export the level as shown (edits, flip maps and the item, static and translucent-face switches "
     "included) as glTF 2.0 binary to NAME_0000.glb, the first free number, in the working directory"},
    {A::ExportObject,
     {'E'},
     W::Pressed,
     M::LeftCtrlShift,
     kAny,
     "left Ctrl + Shift + E",
     "export the selected object (an item, the movable card being placed or the movables list's middle "
     "card in edit mode) with every animation it has as glTF 2.0 binary to NAME_0000.glb"},
    {A::ToggleDebugText,
     {'T'},
     W::Pressed,
     M::LeftCtrl,
     kAny,
     "left Ctrl + T",
     "debug text on or off (\"Debug text on\" / \"Debug text off\"); among it the character's animation "
     "read-out at the top left (its state, frame, "
     "speed "
     "and the states it may change to) and, for ten seconds after it enters an animation with commands, the "
     "log "
     "of those commands in the lower half"},
    {A::ToggleInspector,
     {'I'},
     W::Pressed,
     M::None,
     kAny,
     "I",
     "animation inspector on or off: its scroll bar picks an animation of the level and the list shows its "
     "frames, state changes with their dispatches and commands; it follows the character's animation until "
     "you "
     "move the bar (Follow switches that back on), Copy puts the list on the clipboard"},
    {A::ToggleExplorer,
     {'L'},
     W::Pressed,
     M::None,
     kAny,
     "L",
     "level explorer on or off: the window \"Level\" with the rooms, items, static meshes and floor data of "
     "the "
     "level, searchable and sortable; a click on a row flies the free camera there (see \"Level explorer\" "
     "below)"},
    {A::ToggleKeysWindow,
     {'H'},
     W::Pressed,
     M::None,
     kAny,
     "H",
     "the window \"Keys\" on or off: every key with what it does, by group, searchable (so does a click on "
     "the help panel)"},
    {A::ToggleSectorDebugWalking,
     {'D'},
     W::Pressed,
     M::LeftCtrl,
     KeyMode::Walking,
     "left Ctrl + D",
     "while walking: sector debug view on or off"},
    {A::FullScreen,
     {VK_RETURN},
     W::Pressed,
     M::Alt,
     kAny,
     "Alt + Enter",
     "full screen on or off; back in a window it returns to where it was"},
    {A::SaveLevel,
     {'S'},
     W::Pressed,
     M::LeftCtrl,
     kAny,
     "left Ctrl + S",
     "save the level with its edits as NAME_edited.EXT beside the original (in the working directory for "
     "an archive member or a folder that cannot be written; NAME_edited_1.EXT, ... when taken); the status "
     "line says where. The original is never written over"},
    {A::UndoEdit,
     {'Z'},
     W::Pressed,
     M::LeftCtrl,
     kAny,
     "left Ctrl + Z",
     "undo the last edit (a move, a turn or a placement; the last 100 are kept, a load forgets them)"},
    {A::RedoEdit, {'Y'}, W::Pressed, M::LeftCtrl, kAny, "left Ctrl + Y", "redo the edit undone last"},
    {A::DropOrQuit,
     {VK_ESCAPE},
     W::Pressed,
     M::None,
     kAny,
     "Escape",
     "flying with an object selected: drop the selection (\"Selection dropped\"); otherwise quit (so does "
     "the "
     "\"X\" in the title bar)"},
};
// The division works only where the array's bound is known. The header declares the table as
// kKeyBindings[], so code elsewhere can't take its sizeof and needs this count to walk it.
const size_t kKeyBindingCount = sizeof kKeyBindings / sizeof kKeyBindings[0];

// The group hangs on the action, not on the row or the key. The four FlyCamera rows therefore
// share one group, while Ctrl appears under two: Walking through CharacterControl and EditMode
// through CycleGizmo. To place two rows apart, give them different actions.
KeyGroup keyGroup(KeyAction action) {
    using G = KeyGroup;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new KeyAction that has not been given a group.
    switch (action) {
    case A::CharacterControl:
    case A::TurnSelection: // Alt jumps first; turning a selection is its flying meaning
    case A::ToggleWalk:
    case A::WalkOrFlyHere:
    // F1 and left Ctrl + D both concern the sector debug view, but they are separate actions. That
    // lets the walking-only binding be listed here and F1 under Views.
    case A::ToggleSectorDebugWalking: return G::Walking;
    case A::FlyCamera:
    case A::CameraHome: return G::Flying;
    case A::CycleGizmo:
    case A::ScrollStaticList:
    case A::ToggleShelves:
    // An action has one group, so Escape is listed by its selection-dropping half, although it
    // quits when there is nothing to drop.
    case A::DropOrQuit:
    case A::SaveLevel:
    case A::UndoEdit:
    case A::RedoEdit: return G::EditMode;
    case A::Record30:
    case A::Record60:
    case A::Screenshot:
    case A::ExportLevel:
    case A::ExportObject: return G::Capture;
    case A::TextureUnit:
    case A::ToggleItems:
    case A::ToggleStatics:
    case A::ToggleAlphaFaces:
    case A::ToggleRoomBoxes:
    case A::ToggleItemLabels:
    case A::ToggleSsao:
    case A::ToggleBloom:
    case A::ToggleSectorDebug:
    case A::ToggleProfiler:
    case A::ToggleTextureViewer:
    case A::ToggleLetterbox:
    case A::ToggleHelp:
    case A::ToggleMipMapping:
    case A::StepResolution:
    case A::StepFrameRate:
    case A::OpenFileBrowser:
    case A::ToggleDebugText:
    case A::ToggleInspector:
    case A::ToggleExplorer:
    case A::ToggleKeysWindow:
    case A::FullScreen: return G::Views;
    }
    // Reached only by a value that matches no case. An action added to the enum but not to the
    // switch ends up here too, and is listed among the views instead of being lost.
    return G::Views;
}

// Returns string literals, which live as long as the program, so the caller neither frees nor
// copies them. A new group needs a case here and a higher kKeyGroupCount in the header.
const char *keyGroupName(KeyGroup group) {
    switch (group) {
    case KeyGroup::Walking: return "Walking";
    case KeyGroup::Flying: return "Flying";
    case KeyGroup::EditMode: return "Edit mode";
    case KeyGroup::Views: return "Views and windows";
    case KeyGroup::Capture: return "Capture";
    }
    // A value outside the enum yields an empty text and not a null pointer, so the result can go
    // straight into a std::string.
    return "";
}

// Gives the body rows alone, with no heading or separator line. The M binding, for example,
// becomes "| M | mip-mapping on or off |" and a newline.
std::string keyTableMarkdown() {
    std::string rows;
    // The texts are copied without escaping, so a vertical bar or a line break inside keyText or
    // helpText would split the row. The leading std::string makes the + a string concatenation;
    // two plain literals can't be added.
    for (const KeyBinding &b : kKeyBindings)
        rows += std::string("| ") + b.keyText + " | " + b.helpText + " |\n";
    return rows;
}

// Call it once for each frame. A second call with the same snapshot finds previous equal to held
// and so clears every press before it has acted. Each table that is not null must have 256
// entries. The heldBack flag is left as it was.
void advanceFrameKeys(FrameKeys &keys, const uint8_t *latched, const uint8_t *now) {
    for (int k = 0; k < 256; ++k) {
        // The latched table also holds keys that were tapped and released between two frames, so
        // the press test below still sees them.
        const uint8_t held = latched ? latched[k] : 0;
        // Must come before previous is overwritten. For latched values 0, 128, 128, 0 over four
        // frames, pressed is 0, 1, 0, 0. The gap between the limits keeps a value near them from
        // counting: going from 5 to 6 is no press, since previous has to be 4 or less.
        keys.pressed[k] = held >= 6 && keys.previous[k] <= 4;
        keys.held[k] = held;
        // Taken from the other table, so it can differ from held: after a quick tap held is 128
        // while down is already 0.
        keys.down[k] = now ? now[k] : 0;
        // The baseline for the next frame. With a null latched table it becomes 0, so a key still
        // down in the following snapshot would look newly pressed; muteFrameKeys exists to prevent
        // that.
        keys.previous[k] = held;
    }
}

// Unlike advanceFrameKeys, it reads latched without a null check, so a real table of 256 entries
// is required.
void muteFrameKeys(FrameKeys &keys, const uint8_t *latched) {
    // Clears held, down and pressed for the frame, so keyHeld and keyPressed answer false for
    // every code.
    advanceFrameKeys(keys, nullptr, nullptr);
    // Has to follow the call above, which sets previous to 0. Suppose a key is at 128 while muted
    // and still at 128 in the next normal frame: previous is 128, so pressed stays 0. Its held
    // value does return at once, so Held bindings resume without a new press.
    for (int k = 0; k < 256; ++k)
        keys.previous[k] = latched[k];
}

// Tests the held table, so a modifier tapped within the same frame as the key counts even if it is
// already up. In a muted frame only None passes.
bool modifierHeld(const FrameKeys &keys, KeyModifier modifier) {
    switch (modifier) {
    // None means that no modifier is required, not that none may be down. Such a row also passes
    // while Ctrl, Shift or Alt is held.
    case KeyModifier::None: return true;
    // Shift must be up so that this case and the next never both pass. Otherwise left Ctrl + Shift
    // + E would match the level export as well as the object export. The right Ctrl key has its
    // own code and does not satisfy either case.
    case KeyModifier::LeftCtrl: return keyHeld(keys, VK_LCONTROL) && !keyHeld(keys, VK_SHIFT);
    case KeyModifier::LeftCtrlShift: return keyHeld(keys, VK_LCONTROL) && keyHeld(keys, VK_SHIFT);
    case KeyModifier::Alt: return keyHeld(keys, VK_MENU);
    }
    // A value outside the enum counts as a modifier that is not held, so its binding stays
    // inactive.
    return false;
}
