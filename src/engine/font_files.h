// Which font file stands for a face name. Asking fontconfig first loads its whole configuration,
// a few milliseconds that a start would spend before its first picture; so its answers are
// remembered between runs in $XDG_CACHE_HOME/vantolex/fonts, and an answer taken from there is
// checked against fontconfig once the picture is up.
#pragma once

#include <string>

struct FontFile {
    std::string path; // empty: fontconfig has no font file
    int index = 0;    // the face within the file
    std::string name; // "Family Style"
    bool operator==(const FontFile &o) const { return path == o.path && index == o.index && name == o.name; }
};

// Regular asks for normal weight, upright.
enum class FaceStyle { Any, Regular };

// fontconfig's answer, now.
FontFile askFontconfig(const char *face, FaceStyle style);
// The answer remembered from an earlier run while its file is still there; else fontconfig's,
// which is remembered from the next check on.
FontFile fontFileFor(const char *face, FaceStyle style);
// Asks fontconfig about every face answered from memory in this run, and saves the answers of
// this run. True when an answer changed: whatever was made from the old one should be made
// again.
bool checkRememberedFontFiles();
// Drops the answers read from the file, so that the next question reads it again.
void forgetRememberedFontFiles();
