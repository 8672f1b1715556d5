// The explorer tables' search and sort.
#include "app/panels/explorer_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// Builds searchable, sortable cells and keeps two index lists over a table's rows, which
// themselves stay in place. The cell makers store each text with a lower-case copy and, for
// numbers, a sort key. sortTable writes row indices into `order`; filterTable walks `order` and
// copies the matching indices into `shown`. So a new sort reaches `shown` only when filterTable
// runs after it. Search text is cut into lower-case terms once, then each row is tested against
// them.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A term of digits, with an optional leading minus, is a number term.
bool isNumberTerm(std::string_view term) {
    // A lone "-" leaves no digits and is searched as plain text. An empty term fails too, so
    // hasNumberToken may read term[0] unchecked.
    size_t start = !term.empty() && term[0] == '-' ? 1 : 0;
    if (start >= term.size()) return false;
    for (size_t i = start; i < term.size(); ++i)
        if (!isDigit(term[i])) return false;
    return true;
}

// The term is one whole run of digits of the text (a minus in the term must stand before it):
// "12" finds "Type 12" and "-12" but not "120" or "1.12x".
bool hasNumberToken(std::string_view text, std::string_view term) {
    const bool negative = term[0] == '-';
    const std::string_view digits = negative ? term.substr(1) : term;
    size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        // The minus only has to be the character right before the run, so "-12" also matches
        // "5-12".
        const bool signOk = !negative || (i > 0 && text[i - 1] == '-');
        if (signOk && text.substr(i, end - i) == digits) return true;
        // Jumps past the whole run, so "20" is not found inside "120".
        i = end;
    }
    return false;
}

bool termMatches(const ExplorerRow &row, std::string_view term) {
    const bool number = isNumberTerm(term);
    for (const ExplorerCell &cell : row.cells) {
        // Text terms are compared with `lower`, so they must already be lower case, as searchTerms
        // makes them.
        if (number ? hasNumberToken(cell.text, term) : cell.lower.find(term) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

ExplorerCell numberCell(long long value) {
    ExplorerCell c;
    c.text = std::to_string(value);
    c.lower = c.text;
    c.number = static_cast<double>(value);
    c.hasNumber = true;
    return c;
}

ExplorerCell textCell(std::string text) {
    ExplorerCell c;
    // The lower-case copy is made before `text` is moved from.
    c.lower = lowered(text);
    c.text = std::move(text);
    return c;
}

ExplorerCell numberTextCell(std::string text, double key) {
    ExplorerCell c = textCell(std::move(text));
    c.number = key;
    c.hasNumber = true;
    return c;
}

// Keeps the numeric key, so 7 shows as "7!" but still sorts as 7. `lower` is set again so that a
// search for "!" finds it.
ExplorerCell invalidCell(long long value) {
    ExplorerCell c = numberCell(value);
    c.text += "!";
    c.lower = c.text;
    c.invalid = true;
    return c;
}

std::vector<std::string> searchTerms(std::string_view search) {
    std::vector<std::string> terms;
    size_t i = 0;
    while (i < search.size()) {
        while (i < search.size() && std::isspace(static_cast<unsigned char>(search[i])))
            ++i;
        size_t end = i;
        while (end < search.size() && !std::isspace(static_cast<unsigned char>(search[end])))
            ++end;
        // Trailing blanks leave `end` equal to `i`, and no empty term is added.
        if (end > i) terms.push_back(lowered(search.substr(i, end - i)));
        i = end;
    }
    return terms;
}

// With no terms the loop is skipped and the row passes.
bool rowMatchesTerms(const ExplorerRow &row, const std::vector<std::string> &terms) {
    for (const std::string &term : terms)
        if (!termMatches(row, term)) return false;
    return true;
}

bool rowMatches(const ExplorerRow &row, std::string_view search) {
    return rowMatchesTerms(row, searchTerms(search));
}

void sortTable(ExplorerTable &table, int column, bool ascending) {
    table.sortColumn = column, table.ascending = ascending;
    const int32_t count = static_cast<int32_t>(table.rows.size());
    table.order.resize(static_cast<size_t>(count));
    // Starting again from row order makes the stable sort leave ties by row index, in descending
    // order too.
    for (int32_t i = 0; i < count; ++i)
        table.order[static_cast<size_t>(i)] = i;
    if (column < 0) return;
    const auto key = [&](int32_t row) -> const ExplorerCell * {
        const std::vector<ExplorerCell> &cells = table.rows[static_cast<size_t>(row)].cells;
        return static_cast<size_t>(column) < cells.size() ? &cells[static_cast<size_t>(column)] : nullptr;
    };
    std::stable_sort(table.order.begin(), table.order.end(), [&](int32_t a, int32_t b) {
        const ExplorerCell *ca = key(a), *cb = key(b);
        // Rows without a cell in this column go last in both directions; two such rows compare as
        // equal.
        if (!ca || !cb) return (ca != nullptr) > (cb != nullptr);
        int compare;
        if (ca->hasNumber && cb->hasNumber)
            compare = ca->number < cb->number ? -1 : ca->number > cb->number ? 1 : 0;
        else if (ca->hasNumber != cb->hasNumber)
            compare = ca->hasNumber ? -1 : 1; // numbers before texts
        else
            compare = ca->lower.compare(cb->lower);
        // Descending flips the whole comparison, so texts then come before numbers.
        return ascending ? compare < 0 : compare > 0;
    });
}

void filterTable(ExplorerTable &table, std::string_view search) {
    // Only the counts are compared: rows replaced by the same number of new ones need a sortTable
    // call first.
    if (table.order.size() != table.rows.size()) sortTable(table, table.sortColumn, table.ascending);
    table.shown.clear();
    table.shown.reserve(table.order.size());
    const std::vector<std::string> terms = searchTerms(search);
    for (int32_t row : table.order)
        if (rowMatchesTerms(table.rows[static_cast<size_t>(row)], terms)) table.shown.push_back(row);
}

// A linear scan of `shown`, so the result holds until the next filterTable.
int32_t shownPosition(const ExplorerTable &table, int32_t row) {
    for (size_t i = 0; i < table.shown.size(); ++i)
        if (table.shown[i] == row) return static_cast<int32_t>(i);
    return -1;
}

int32_t textureRectQuery(std::string_view search) {
    const std::vector<std::string> terms = searchTerms(search);
    if (terms.size() != 2) return -1;
    const std::string &word = terms[0];
    if (word != "texture" && word != "tex" && word != "rect" && word != "rectangle") return -1;
    std::string_view number = terms[1];
    // A lone "#" becomes empty here and is turned down below.
    if (!number.empty() && number[0] == '#') number.remove_prefix(1);
    // At most nine digits: an index of a table whose count is an int32_t.
    if (number.empty() || number.size() > 9) return -1;
    int32_t value = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return -1;
        // For "rect #12" the value goes 1, then 1 * 10 + 2 = 12. Whether the table has that index
        // is not checked here.
        value = value * 10 + (c - '0');
    }
    return value;
}
