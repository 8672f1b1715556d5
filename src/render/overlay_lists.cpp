// Side-list rows, scroll clamps and label texts of the debug overlay.
#include "render/overlay_lists.h"

#include "level/records.h"
#include "render/object_type_names.h"

#include <cmath>
#include <cstdio>

// Scroll is in the same world units as the spacing: at scroll 300, entry 1 sits at offset 0, the
// list's centre, and entry 0 at -300.
float listRowOffset(int32_t index, float scroll) {
    return kListRowSpacing * static_cast<float>(index) - scroll;
}

bool listRowVisible(int32_t index, float scroll) {
    const float x = listRowOffset(index, scroll);
    return x > -kListReach && x < kListReach;
}

// Solves the listRowVisible test for the index instead of trying each row. At scroll 0 with 10
// entries the bounds come to -5 and 5, clamped to 0..5, of which listRowVisible accepts 0..3.
void listRowRange(float scroll, int32_t count, int32_t &first, int32_t &last) {
    first = 0, last = -1;
    // A NaN or infinite scroll must stop here, as the casts to int32_t below would be undefined
    // for it.
    if (count <= 0 || !std::isfinite(scroll)) return;
    // One row of slack either way; listRowVisible decides at the edges.
    const double lo = std::floor((static_cast<double>(scroll) - kListReach) / kListRowSpacing) - 1;
    const double hi = std::ceil((static_cast<double>(scroll) + kListReach) / kListRowSpacing) + 1;
    // Besides catching a list scrolled wholly out of reach, this keeps the casts in range: past
    // it, lo is at most count - 1 and hi at least 0, however large the scroll.
    if (hi < 0 || lo > count - 1) return;
    first = lo < 0 ? 0 : static_cast<int32_t>(lo);
    last = hi > count - 1 ? count - 1 : static_cast<int32_t>(hi);
}

void itemLabelLines(int32_t generation, int32_t index, const Item &item, char *line1, size_t size1,
                    char *line2, size_t size2) {
    if (generation == 4) {
        std::snprintf(line1, size1, "Item %d", index);
        if (const char *name = objectTypeName(item.typeId))
            std::snprintf(line2, size2, "%s", name);
        else
            std::snprintf(line2, size2, "Type %d", item.typeId);
        return;
    }
    // Narrowing to 16 bits first keeps a negative value to four digits: -1 prints as 0xffff.
    std::snprintf(line1, size1, "Item %d OCB:0x%04x", index,
                  static_cast<unsigned>(static_cast<uint16_t>(item.intensity2)));
    std::snprintf(line2, size2, "Anim %d flags:0x%04x", item.currentAnimation,
                  static_cast<unsigned>(item.flags));
}

void movableCardLabel(int32_t generation, int32_t index, uint32_t objectId, char *text, size_t size) {
    // An id without a name in generation 4 takes the same "Mov" fallback as the other generations.
    const char *name = generation == 4 ? objectTypeName(objectId) : nullptr;
    if (name)
        std::snprintf(text, size, "%s", name);
    else
        std::snprintf(text, size, "Mov %d %u", index, objectId);
}
