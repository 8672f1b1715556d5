// JsonWriter: writes one JSON document to a stream as it goes, byte for byte as nlohmann's
// dump(2, ' ', false, replace) would, so a dump needs no memory beyond the stream's buffer.
#pragma once

#include <charconv>
#include <concepts>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

struct JsonWriter {
    explicit JsonWriter(std::ostream &out) : out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // A member's name; its value is the next thing written.
    void key(std::string_view name);

    // Invalid UTF-8 becomes U+FFFD: a path may hold any bytes and must not stop the dump.
    void value(std::string_view text);
    // Infinities and NaN become null, as JSON has no word for them.
    void value(double number);
    template <std::integral T> void value(T number) {
        static_assert(!std::is_same_v<T, bool>, "a bool would need nlohmann's true and false");
        char text[24];
        beforeValue();
        out.write(text, std::to_chars(text, text + sizeof text, number).ptr - text);
    }
    template <typename T> void field(std::string_view name, const T &v) {
        key(name);
        value(v);
    }

  private:
    void beforeValue();
    void newLine(); // and the indentation of the open containers
    void open(char bracket);
    void close(char bracket);
    void quoted(std::string_view text);

    std::ostream &out;
    std::vector<bool> filled; // per open container: whether it has an element yet
    bool keyed = false;       // a key was written and waits for its value
};
