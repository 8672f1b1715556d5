// Folder and archive listings of the file browser.
#include "app/panels/browser_entries.h"

#include "io/files.h"
#include "io/stream.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Folds only the ASCII letters A to Z. Other bytes, such as those of UTF-8 letters, pass
// unchanged, and the locale plays no part.
std::string lower(const std::string &s) {
    std::string out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// `suffix` has to be in lower case, since only the name is folded. The strict comparison asks for
// at least one character before the suffix: "a.zip" matches, a bare ".zip" does not.
bool endsWith(const std::string &name, const char *suffix) {
    size_t n = std::strlen(suffix);
    return name.size() > n && lower(name.substr(name.size() - n)) == suffix;
}
} // namespace

bool isLevelName(const std::string &name) {
    for (const char *e : {".phd", ".tub", ".tr2", ".tr4", ".trc"})
        if (endsWith(name, e)) return true;
    return false;
}

bool isZipName(const std::string &name) { return endsWith(name, ".zip"); }

void sortEntries(std::vector<BrowserEntry> &entries) {
    std::sort(entries.begin(), entries.end(), [](const BrowserEntry &a, const BrowserEntry &b) {
        bool af = a.kind == BrowserEntry::Folder, bf = b.kind == BrowserEntry::Folder;
        // Only folders are set apart here: levels and archives share one run, mixed by name.
        if (af != bf) return af;
        // ".." stays on top of the folders.
        if ((a.name == "..") != (b.name == "..")) return a.name == "..";
        std::string la = lower(a.name), lb = lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
}

std::vector<BrowserEntry> listFolder(const std::string &folder, std::string &error) {
    std::vector<BrowserEntry> out;
    error.clear();
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        // errno is read at once, before another library call can change it.
        error = std::strerror(errno);
        return out;
    }
    while (dirent *d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || (name == ".." && folder == "/")) continue;
        // Handled before the hidden-name test below, which would drop ".." for its leading dot.
        if (name == "..") {
            out.push_back({name, BrowserEntry::Folder});
            continue;
        }
        if (name[0] == '.') continue; // hidden files and folders
        // stat only: a FIFO or a device is never opened, and is not listed.
        struct stat info;
        // stat follows symbolic links: a link to a folder is listed as a folder, and a link whose
        // target is gone fails here and is left out.
        if (stat(joinPath(folder, name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            out.push_back({name, BrowserEntry::Folder});
        else if (S_ISREG(info.st_mode) && isLevelName(name))
            out.push_back({name, BrowserEntry::Level});
        else if (S_ISREG(info.st_mode) && isZipName(name))
            out.push_back({name, BrowserEntry::Archive});
    }
    closedir(dir);
    sortEntries(out);
    return out;
}

std::vector<BrowserEntry> listArchive(const std::string &archive, std::string &error) {
    std::vector<BrowserEntry> out;
    ByteString path(archive.c_str());
    error = whyUnreadable(path);
    if (!error.empty()) return out;
    Stream stream;
    if (!stream.open(path)) {
        error = "cannot be read";
        return out;
    }
    // The names as stored: readZipLocalHeader would give them upper-cased.
    while (stream.remaining() >= 30 && stream.readU32() == kZipLocalSignature) {
        // These reads walk the fixed part of the header field by field. With the 4-byte signature
        // they add up to the 30 bytes the loop condition asks for, so each one has to stay even
        // where its value is dropped.
        stream.readU16(); // version needed
        uint16_t flags = stream.readU16();
        stream.skip(10); // method, time, date, crc-32
        uint32_t compressed = stream.readU32();
        stream.readU32(); // uncompressed size
        uint16_t nameLength = stream.readU16(), extraLength = stream.readU16();
        std::string name(nameLength, '\0');
        // A name cut short by the end of the data ends the listing. The members found so far are
        // kept and `error` stays empty.
        if (stream.read(name.data(), nameLength) != nameLength) break;
        stream.skip(extraLength);
        stream.skip(compressed);
        if (flags & 1) stream.skip(12);
        // A stored name may include folders. Only its end is tested, so "data/LEVEL1.PHD" is
        // listed under that whole name.
        if (isLevelName(name)) out.push_back({name, BrowserEntry::Member});
    }
    return out;
}

std::string joinPath(const std::string &folder, const std::string &name) {
    if (name == "..") {
        // "/home/a" gives "/home". "/home" has its last slash at 0 and gives "/" instead of an
        // empty path. A folder without a slash comes back unchanged.
        size_t cut = folder.find_last_of('/');
        if (cut == std::string::npos) return folder;
        return cut == 0 ? "/" : folder.substr(0, cut);
    }
    // Keeps the root from getting a second slash: "/" and "a" give "/a".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}
