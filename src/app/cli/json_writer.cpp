// JsonWriter: the layout, string escaping and number text of nlohmann's dump(2, ' ', false,
// replace), written straight to the stream.
#include "app/cli/json_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// The length of the well-formed UTF-8 sequence at text[i], or minus the number of bytes that one
// U+FFFD replaces: a bad lead byte alone, or a sequence cut short, whose breaking byte is read
// again as the start of the next.
int sequenceAt(std::string_view text, size_t i) {
    auto lead = (uint8_t)text[i];
    int length = 0;
    uint8_t low = 0x80, high = 0xBF;    // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) { // C0 and C1 could only start overlong forms
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // past U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k, low = 0x80, high = 0xBF) {
        if (i + k >= text.size() || (uint8_t)text[i + k] < low || (uint8_t)text[i + k] > high) return -k;
    }
    return length;
}

// A quote, a backslash or a control byte inside a string: by name where JSON has one, else \u00XX.
int escapeOf(uint8_t byte, char (&text)[8]) {
    char named = 0;
    switch (byte) {
    case '"':
    case '\\': named = (char)byte; break;
    case '\b': named = 'b'; break;
    case '\t': named = 't'; break;
    case '\n': named = 'n'; break;
    case '\f': named = 'f'; break;
    case '\r': named = 'r'; break;
    default: return std::snprintf(text, sizeof text, "\\u%04x", byte);
    }
    text[0] = '\\';
    text[1] = named;
    return 2;
}

} // namespace

void JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out.write(": ", 2);
    keyed = true;
}

void JsonWriter::value(std::string_view text) {
    beforeValue();
    quoted(text);
}

void JsonWriter::value(double number) {
    beforeValue();
    if (!std::isfinite(number)) {
        out.write("null", 4);
        return;
    }
    // nlohmann's own shortest-digits conversion: no other gives the same digits for every double.
    char text[64];
    out.write(text, nlohmann::detail::to_chars(text, text + sizeof text, number) - text);
}

void JsonWriter::beforeValue() {
    if (keyed || filled.empty()) { // a member's value, or the document itself
        keyed = false;
        return;
    }
    if (filled.back()) out.put(',');
    filled.back() = true;
    newLine();
}

void JsonWriter::newLine() {
    out.put('\n');
    for (size_t depth = 0; depth < filled.size(); ++depth)
        out.write("  ", 2);
}

void JsonWriter::open(char bracket) {
    beforeValue();
    out.put(bracket);
    filled.push_back(false);
}

void JsonWriter::close(char bracket) {
    bool any = filled.back();
    filled.pop_back();
    if (any) newLine();
    out.put(bracket);
}

void JsonWriter::quoted(std::string_view text) {
    out.put('"');
    size_t plain = 0; // the first byte not yet written
    for (size_t i = 0; i < text.size();) {
        auto byte = (uint8_t)text[i];
        int length = byte < 0x80 ? 1 : sequenceAt(text, i);
        if (length > 1 || (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\')) {
            i += length;
            continue;
        }
        out.write(text.data() + plain, i - plain);
        if (length < 0) {
            out.write("\xEF\xBF\xBD", 3); // U+FFFD
            i += -length;
        } else {
            char escape[8];
            out.write(escape, escapeOf(byte, escape));
            ++i;
        }
        plain = i;
    }
    out.write(text.data() + plain, text.size() - plain);
    out.put('"');
}
