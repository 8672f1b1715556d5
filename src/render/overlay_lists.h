// The arithmetic of the overlay's side lists and the texts of its labels: no GL, so the rules
// can be checked on their own.
#pragma once

#include <cstddef>
#include <cstdint>

struct Item;

constexpr float kListRowSpacing = 300; // world units between two rows of a side list
constexpr float kListReach = 1000;     // rows farther than this from the list's centre are not drawn

// The row offset of entry `index` at scroll position `scroll`.
float listRowOffset(int32_t index, float scroll);
// True when entry `index` is drawn at scroll position `scroll`: its offset lies strictly
// inside the reach.
bool listRowVisible(int32_t index, float scroll);
// The entries of a `count`-long list that can be visible at `scroll`: first..last inclusive
// (empty when last < first). Each still needs listRowVisible; this only bounds the loop.
void listRowRange(float scroll, int32_t count, int32_t &first, int32_t &last);

// The two lines over item `index`. Fourth generation: "Item N" and the type's name ("Type N"
// for an id outside the name table); the others: the OCB and the animation state.
void itemLabelLines(int32_t generation, int32_t index, const Item &item, char *line1, size_t size1,
                    char *line2, size_t size2);
// The label under movable card `index`: the type's name in the fourth generation, else
// "Mov index objectId".
void movableCardLabel(int32_t generation, int32_t index, uint32_t objectId, char *text, size_t size);
