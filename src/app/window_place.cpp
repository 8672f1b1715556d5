// The window's remembered size and place: its file's text, read and written.
#include "app/window_place.h"

#include "io/user_files.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

// The names and the single blank after each must match the table in parseWindowPlace, which
// refuses a text lacking any of the six. Values go out unchecked; the ranges apply on reading.
std::string formatWindowPlace(const WindowPlace &place) {
    std::ostringstream out;
    out << "left " << place.left << "\ntop " << place.top << "\nwidth " << place.width << "\nheight "
        << place.height << "\nmaximised " << (place.maximised ? 1 : 0) << "\nfull-screen "
        << (place.fullScreen ? 1 : 0) << "\n";
    return out.str();
}

namespace {
// A whole decimal number and nothing else (no blank, sign only in front).
bool wholeNumber(const std::string &text, long &value) {
    if (text.empty() || text.size() > 12) return false;
    char *end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // strtol itself skips a leading blank and takes a plus sign, hence the tests on the first
    // character. The end test refuses "12x" and a lone "-".
    return errno == 0 && end == text.c_str() + text.size() && text[0] != ' ' && text[0] != '+';
}
} // namespace

bool parseWindowPlace(const std::string &text, WindowPlace &place) {
    // Values gather here and reach `place` only after every check has passed.
    WindowPlace read;
    struct Field {
        const char *name;
        long low, high;
        bool seen = false;
    } fields[6] = {{"left", -kMaximumWindowSize, kMaximumWindowSize},
                   {"top", -kMaximumWindowSize, kMaximumWindowSize},
                   {"width", kMinimumWindowWidth, kMaximumWindowSize},
                   {"height", kMinimumWindowHeight, kMaximumWindowSize},
                   {"maximised", 0, 1},
                   {"full-screen", 0, 1}};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string name = line.substr(0, blank);
        // The index ties each table row to its case in the switch below, so both must keep the
        // same order. A repeated name overwrites the earlier value, but each occurrence must be
        // valid.
        for (int i = 0; i < 6; ++i) {
            if (name != fields[i].name) continue;
            long value = 0;
            // Only one blank is dropped: "left  5" with two is refused. The range test comes
            // before the narrowing to int, so the cast loses nothing.
            if (!wholeNumber(line.substr(blank + 1), value) || value < fields[i].low ||
                value > fields[i].high)
                return false;
            fields[i].seen = true;
            const int v = static_cast<int>(value);
            switch (i) {
            case 0: read.left = v; break;
            case 1: read.top = v; break;
            case 2: read.width = v; break;
            case 3: read.height = v; break;
            case 4: read.maximised = v != 0; break;
            default: read.fullScreen = v != 0; break;
            }
        }
    }
    for (const Field &f : fields)
        if (!f.seen) return false;
    place = read;
    return true;
}

std::string windowPlacePath() { return userFilePath(UserFolder::Config, "window"); }

bool loadWindowPlace(WindowPlace &place) {
    const std::string path = windowPlacePath();
    std::string text;
    // An empty path ends the chain before any file is read.
    return !path.empty() && readSmallFile(path, text, 1 << 12) && parseWindowPlace(text, place);
}

bool saveWindowPlace(const WindowPlace &place) {
    const std::string path = windowPlacePath();
    return !path.empty() && replaceFile(path, formatWindowPlace(place));
}
