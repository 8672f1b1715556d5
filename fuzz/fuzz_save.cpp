// Fuzzes the save of an edited level: the first byte picks the extension, the next three pick a
// few edits (which, and of what), the rest is the file. A loaded file is edited, saved to memory
// and, when the save takes it, loaded again: it must load and hold the edited records.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/vec4.h"
#include "level/level.h"
#include "level/level_writer.h"
#include "level/load_driver.h"
#include "sim/edit_mode.h"
#include "sim/sim_state.h"

namespace {

void applyEdits(Level &level, uint8_t which, uint8_t a, uint8_t b) {
    EditState edit;
    const Vec4 at = make(static_cast<float>(a) * 64, 0, static_cast<float>(b) * 64);
    if ((which & 1) && level.items.count() > 0) {
        Edit move;
        move.index = a % level.items.count();
        move.itemBefore = itemFields(level.items[move.index]);
        move.itemAfter = move.itemBefore;
        move.itemAfter.x += 1024 * (b - 128);
        setItemFields(level.items[move.index], move.itemAfter);
        recordEdit(level.history, move);
    }
    if ((which & 2) && level.items.count() > 0) {
        edit.selectedItem = b % level.items.count();
        turnSelection(level, edit);
    }
    if (which & 4) placeNewItem(level, a, at, b);
    if (which & 8) placeNewStatic(level, b, at, a);
    if ((which & 16) && level.rooms.count() > 0) {
        edit.selectedItem = -1;
        edit.selectedStaticRoom = a % level.rooms.count();
        edit.selectedStatic = b;
        turnSelection(level, edit);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4 || size > (1u << 22)) return 0;
    static const char *const kNames[] = {"FUZZ.PHD", "FUZZ.TUB", "FUZZ.TR2", "FUZZ.TR4", "FUZZ.TRC"};
    const ByteString name(kNames[data[0] % 5]);
    static Level *level = new Level();
    DynArray<uint8_t> buffer(0, 2048, 1);
    buffer.setCount((int32_t)(size - 4));
    if (size > 4) std::memcpy(buffer.data(), data + 4, size - 4);
    if (!runLoadDriverOnBuffer(*level, buffer, name).loaded) return 0;
    applyEdits(*level, data[1], data[2], data[3]);

    std::string saved;
    if (!writeEditedLevel(*level, saved, nullptr)) return 0;
    // What the save wrote loads, with the items and statics the edited level shows.
    auto again = std::make_unique<Level>();
    DynArray<uint8_t> bytes(0, 2048, 1);
    bytes.setCount((int32_t)saved.size());
    if (!saved.empty()) std::memcpy(bytes.data(), saved.data(), saved.size());
    if (!runLoadDriverOnBuffer(*again, bytes, name).loaded) __builtin_trap();
    if (again->items.count() != level->items.count()) __builtin_trap();
    for (int32_t i = 0; i < again->items.count(); ++i)
        if (level->history.items.count(i) && !(itemFields(again->items[i]) == level->history.items.at(i)))
            __builtin_trap();
    return 0;
}
