// fontconfig's answers and the file they are remembered in: a header line, then one answer a
// line as face, style, path, index and name separated by tabs.
#include "engine/font_files.h"

#include "io/user_files.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <vector>

namespace {
// Maps a face name and style to a font file, with a process-wide list of answers in front of
// fontconfig. The first call of fontFileFor reads the list from the cache file; a remembered
// answer is given out at once if its file still exists, and any other question goes to fontconfig.
// checkRememberedFontFiles later puts the remembered answers that were used to fontconfig and
// writes the list back. Until that check, new answers live only in memory. askFontconfig stands
// apart from the list and never touches it.
const char *const kHeader = "vantolex font files 1";

// Face and style together are the key. An answer read from the file starts with both flags false;
// one asked in this run has both set. Given but not checked is what the later check looks for.
struct Answer {
    std::string face;
    FaceStyle style = FaceStyle::Any;
    FontFile file;
    bool given = false;   // given out in this run
    bool checked = false; // fontconfig's answer of this run
};

// `lock` covers all other fields and is held while fontconfig is asked and files are read or
// written, so other callers wait. It is not recursive: nothing called under it may call one of the
// functions that take it.
struct Memory {
    std::mutex lock;
    bool read = false;
    bool unsaved = false; // answers of this run the file does not hold yet
    std::vector<Answer> answers;
};
Memory g_memory;

// parseAnswers accepts exactly these two words, so both must change together.
const char *styleName(FaceStyle style) { return style == FaceStyle::Regular ? "regular" : "any"; }

// A field of our own writing: no tab, line feed or other control byte.
bool plainField(const std::string &text) {
    // The cast matters for UTF-8 names: where char is signed, bytes from 0x80 up are negative and
    // would count as control bytes.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Empty fields are kept, so n tabs always give n + 1 fields and the count in parseAnswers can be
// exact.
std::vector<std::string> splitTabs(const std::string &line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Lines that are not exactly what we write are skipped: the answer is then asked again.
std::vector<Answer> parseAnswers(const std::string &text) {
    std::vector<Answer> answers;
    std::istringstream in(text);
    std::string line;
    // Any other first line discards the whole file, so changing the header makes older files be
    // ignored.
    if (!std::getline(in, line) || line != kHeader) return answers;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() != 5 || f[0].empty() || (f[1] != "regular" && f[1] != "any")) continue;
        // The path must be absolute. At most five digits, 99999, keep std::stoi below from
        // overflowing and throwing. The name, the fifth field, may be empty.
        if (f[2].empty() || f[2][0] != '/' || f[3].empty() || f[3].size() > 5) continue;
        if (!std::all_of(f[3].begin(), f[3].end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        if (!std::all_of(f.begin(), f.end(), plainField)) continue;
        Answer a;
        a.face = f[0];
        a.style = f[1] == "regular" ? FaceStyle::Regular : FaceStyle::Any;
        a.file = {f[2], std::stoi(f[3]), f[4]};
        answers.push_back(a);
    }
    return answers;
}

// Leaves out answers without a font file, so those faces are asked again in the next run, and
// answers with a control byte, since a tab or line feed in a name would break the line into wrong
// fields.
std::string formatAnswers(const std::vector<Answer> &answers) {
    std::string text = std::string(kHeader) + "\n";
    for (const Answer &a : answers)
        if (!a.file.path.empty() && plainField(a.face) && plainField(a.file.path) && plainField(a.file.name))
            text += a.face + "\t" + styleName(a.style) + "\t" + a.file.path + "\t" +
                    std::to_string(a.file.index) + "\t" + a.file.name + "\n";
    return text;
}

std::string memoryPath() { return userFilePath(UserFolder::Cache, "fonts"); }

// stat follows symbolic links, so a link to a font file counts; a directory or a missing file does
// not.
bool regularFile(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

// An empty path in the result means that no file was found. Fontconfig returns the nearest match,
// so an unknown face normally still gets a file, under another name.
FontFile askFontconfig(const char *face, FaceStyle style) {
    FontFile answer;
    if (!FcInit()) return answer;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(face ? face : ""));
    if (!pattern) return answer;
    if (style == FaceStyle::Regular) {
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    }
    // Both substitutions have to come before the match: the first applies the configured rules,
    // such as aliases, and the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8 *file = nullptr, *family = nullptr, *styleText = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The strings belong to `match`, so they are copied into the answer before the pattern
            // is destroyed.
            answer.path = reinterpret_cast<const char *>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) answer.index = index;
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
                answer.name = reinterpret_cast<const char *>(family);
            if (FcPatternGetString(match, FC_STYLE, 0, &styleText) == FcResultMatch && styleText)
                answer.name +=
                    std::string(answer.name.empty() ? "" : " ") + reinterpret_cast<const char *>(styleText);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return answer;
}

// Null and the empty name share one entry. The list never gets a second entry for a face and style
// asked here: an outdated one is overwritten in place.
FontFile fontFileFor(const char *face, FaceStyle style) {
    const std::string name = face ? face : "";
    std::lock_guard<std::mutex> hold(g_memory.lock);
    if (!g_memory.read) {
        std::string text;
        if (readSmallFile(memoryPath(), text, 1 << 16)) g_memory.answers = parseAnswers(text);
        // Set even when reading failed, so a missing file is tried only once.
        g_memory.read = true;
    }
    auto it = std::find_if(g_memory.answers.begin(), g_memory.answers.end(),
                           [&](const Answer &a) { return a.face == name && a.style == style; });
    // A checked answer is returned even with an empty path, which keeps a face without a font from
    // being asked for again and again. An unchecked one must still have its file.
    if (it != g_memory.answers.end() && (it->checked || regularFile(it->file.path))) {
        it->given = true;
        return it->file;
    }
    Answer fresh;
    fresh.face = name;
    fresh.style = style;
    fresh.file = askFontconfig(face, style);
    fresh.given = fresh.checked = true;
    if (it != g_memory.answers.end())
        *it = fresh;
    else
        g_memory.answers.push_back(fresh);
    // Saved with the check, once the first picture is up, not on the way to it.
    if (!fresh.file.path.empty()) g_memory.unsaved = true;
    return fresh.file;
}

bool checkRememberedFontFiles() {
    std::lock_guard<std::mutex> hold(g_memory.lock);
    bool changed = false;
    for (Answer &a : g_memory.answers) {
        // Answers not used in this run are not asked about, but they are still written back below.
        if (!a.given || a.checked) continue;
        // Marked whatever the outcome, so each answer is asked about once and a second call costs
        // little.
        a.checked = true;
        FontFile now = askFontconfig(a.face.c_str(), a.style);
        if (now == a.file) continue;
        a.file = now;
        changed = true;
    }
    // The file is written whole, and only when an answer changed or a new one with a font file
    // came in.
    if (changed || g_memory.unsaved) replaceFile(memoryPath(), formatAnswers(g_memory.answers));
    g_memory.unsaved = false;
    return changed;
}

// This also drops answers of this run that were not saved yet. Atlases already made keep their
// texels.
void forgetRememberedFontFiles() {
    std::lock_guard<std::mutex> hold(g_memory.lock);
    g_memory.read = false;
    g_memory.unsaved = false;
    g_memory.answers.clear();
}
