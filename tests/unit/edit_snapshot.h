// Helpers of the edit tests: the file fields of every item and static of a level, to compare
// levels record by record, and a move made the way a drag records it.
#pragma once

#include <vector>

#include "level/level.h"

struct EditSnapshot {
    std::vector<ItemFields> items;
    std::vector<std::vector<StaticFields>> statics; // per room
    bool operator==(const EditSnapshot &) const = default;
};

inline EditSnapshot editSnapshot(const Level &level) {
    EditSnapshot s;
    for (const Item &item : level.items)
        s.items.push_back(itemFields(item));
    for (const Room &room : level.rooms) {
        s.statics.emplace_back();
        for (const RoomStatic &st : room.statics)
            s.statics.back().push_back(staticFields(st));
    }
    return s;
}

// The records that differ between two snapshots, a record missing from one counting as one.
inline int differingRecords(const EditSnapshot &a, const EditSnapshot &b) {
    int n = 0;
    for (size_t i = 0; i < std::max(a.items.size(), b.items.size()); ++i)
        n += i >= a.items.size() || i >= b.items.size() || !(a.items[i] == b.items[i]);
    if (a.statics.size() != b.statics.size()) return n + 1000;
    for (size_t r = 0; r < a.statics.size(); ++r)
        for (size_t i = 0; i < std::max(a.statics[r].size(), b.statics[r].size()); ++i)
            n +=
                i >= a.statics[r].size() || i >= b.statics[r].size() || !(a.statics[r][i] == b.statics[r][i]);
    return n;
}

// Item `index` moved by `dx` along x, recorded as a drag records it.
inline void moveItemBy(Level &level, int32_t index, int32_t dx) {
    Edit e;
    e.kind = EditKind::Move, e.index = index, e.gesture = level.history.gesture;
    e.itemBefore = itemFields(level.items[index]);
    e.itemAfter = e.itemBefore;
    e.itemAfter.x += dx;
    setItemFields(level.items[index], e.itemAfter);
    recordEdit(level.history, e);
}
