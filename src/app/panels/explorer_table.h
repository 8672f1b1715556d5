// The level explorer's row tables: cells as text with a sort key, the search filter (every term
// must match: a number a whole number token, a text any substring, case-insensitive) and the
// column sort. No GL, no Dear ImGui: the window only draws what is here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/vec4.h"

struct ExplorerCell {
    std::string text;  // as shown
    std::string lower; // text in lower case, for the search
    double number = 0; // sort key when hasNumber
    bool hasNumber = false;
    bool invalid = false; // a raw value that names nothing: shown marked, never followed
};

// What a row stands for, so that a click can fly there and select it.
enum class ExplorerThing : uint8_t { None, Room, RoomTRC, Item, Static, Sector };

struct ExplorerRow {
    std::vector<ExplorerCell> cells;
    ExplorerThing thing = ExplorerThing::None;
    int32_t index = -1; // room, item, static (in its room) or sector index
    int32_t room = -1;  // statics and sectors: their room
    Vec4 focus;         // the point the camera looks at after a go-to
    float reach = 1024; // how far from it the camera stays
};

struct ExplorerTable {
    std::vector<std::string> columns;
    std::vector<ExplorerRow> rows;
    std::vector<int32_t> order; // every row, in the sort order
    std::vector<int32_t> shown; // the rows of `order` that pass the search
    int sortColumn = -1;        // -1: row order
    bool ascending = true;
};

// Cell makers: a number (its text and sort key), a text (sorted as text), a raw value that
// names nothing (text followed by "!", marked invalid).
ExplorerCell numberCell(long long value);
ExplorerCell textCell(std::string text);
ExplorerCell numberTextCell(std::string text, double key); // text shown, number sorted
ExplorerCell invalidCell(long long value);

// `text` in lower case (ASCII letters), as the searches compare it.
std::string lowered(std::string_view text);
// The search's terms, lower case, split at blanks.
std::vector<std::string> searchTerms(std::string_view search);
bool rowMatchesTerms(const ExplorerRow &row, const std::vector<std::string> &terms);
// Does the row pass the search text (terms split by blanks; an empty search passes)?
bool rowMatches(const ExplorerRow &row, std::string_view search);
// order := rows sorted by the column (numbers as numbers, else text; ties by row index).
void sortTable(ExplorerTable &table, int column, bool ascending);
// shown := the rows of order that match the search.
void filterTable(ExplorerTable &table, std::string_view search);
// A search that asks for an object texture by its index ("texture 12", "tex 12", "rect #12"):
// the index, else -1.
int32_t textureRectQuery(std::string_view search);
// Position of row `row` among the shown ones, -1 when it is filtered out.
int32_t shownPosition(const ExplorerTable &table, int32_t row);
