// --gallery: the folder walk (levels, archives' members, and every entry that cannot be read),
// one picture per level through the preview renderer made once, and the HTML page of them.
#include "app/cli/gallery.h"

#include "app/cli/info_command.h"
#include "app/cli/preview_renderer.h"
#include "app/panels/browser_entries.h"
#include "capture/png.h"
#include "io/file_replace.h"
#include "io/files.h"
#include "level/level.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The page's style sheet and img tags spell out 256 on their own, so a change here needs the same
// change in pageText.
constexpr int32_t kPictureSide = 256;
// Bounds on what one run takes on: a tree or an archive of millions of names still ends.
constexpr size_t kMaxEntries = 10000;
// The note that archive() adds has the 1000 typed into its text, so the two change together.
constexpr size_t kMaxMembersPerArchive = 1000;
// The cap works on names in the order the system hands them out, before sorting, so a larger
// folder does not keep its alphabetically first names.
constexpr size_t kMaxNamesPerFolder = 100000;
// The folder given on the command line is depth 0. Folders at depth 32 are still listed, and the
// ones inside them become problem entries.
constexpr int kMaxDepth = 32;

// One card of the page. The walk fills the first four fields and the loop in runGalleryCommand the
// rest. Walk builds entries with positional braces, so a field added or moved here has to be
// matched in each of those lists.
struct GalleryEntry {
    std::string path;    // as the loader takes it: a file, or "ARCHIVE|MEMBER"
    std::string file;    // the file on disk the link points to (the archive of a member)
    std::string shown;   // the name on the page, relative to DIR
    std::string problem; // why it gives no picture; empty while it may give one
    std::string picture; // the picture's file name in the pictures folder, once written
    int32_t generation = 0;
    // The names inside point at string literals in infoCounts, so they stay valid after the
    // renderer has moved on to another level.
    std::vector<LevelCount> counts;
};

// Compares without regard to case, so PAGE.HTML counts as .html. The size test comes first because
// the subtraction would otherwise point before the start of a shorter text.
bool hasSuffix(const std::string &text, const char *suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// Words for the problem line of an entry that is neither a folder nor a regular file. The last
// return catches whatever the three tests leave over.
const char *kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// The entries of one folder, sorted by name without regard to case; hidden ones left out.
std::vector<std::string> folderNames(const std::string &folder, std::string &error) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return names;
    }
    // Past the cap the loop still reads to the end of the folder but stores nothing more. Each
    // name is copied into a string, because the dirent belongs to the open folder and is gone
    // after closedir.
    while (dirent *d = readdir(dir))
        if (d->d_name[0] != '.' && names.size() < kMaxNamesPerFolder) names.emplace_back(d->d_name);
    closedir(dir);
    // Names that differ only in case, such as A.x and a.x, are put in byte order. The tie-break
    // keeps the order the same from run to run, whatever order readdir gave.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Collects the entries in page order: each folder's names sorted, with a subfolder's or an
// archive's contents at the place of its name. Things that cannot be shown go into the same list
// as entries with a problem, so they count towards kMaxEntries too.
struct Walk {
    std::vector<GalleryEntry> entries;
    size_t skipped = 0; // regular files that are neither levels nor archives
    // Set when an entry had to be dropped, not when the list reaches its limit: exactly 10000
    // entries leave it false, and the page then says nothing of a cut.
    bool full = false;

    void add(GalleryEntry entry) {
        if (entries.size() >= kMaxEntries) {
            full = true;
            return;
        }
        entries.push_back(std::move(entry));
    }
    // The entry's non-empty problem makes the picture loop pass over it, and the page prints the
    // reason in place of the facts.
    void problem(const std::string &file, const std::string &shown, const std::string &why) {
        add({file, file, shown, why, "", 0, {}});
    }

    // Adds one entry per listed member and does not load them; a damaged member only shows up
    // later, in the picture loop. An archive that gives an error or no members still gets one card
    // of its own.
    void archive(const std::string &file, const std::string &shown) {
        std::string error;
        const std::vector<BrowserEntry> members = listArchive(file, error);
        if (!error.empty()) return problem(file, shown, error);
        if (members.empty()) return problem(file, shown, "the archive holds no level");
        size_t taken = 0;
        for (const BrowserEntry &member : members) {
            // The test reads the count before raising it: members 1 to 1000 see 0 to 999 and are
            // added, the 1001st sees 1000 and becomes the note. An archive of exactly 1000 gets no
            // note.
            if (taken++ == kMaxMembersPerArchive) {
                problem(file, shown, "only the first 1000 levels of the archive are shown");
                break;
            }
            // The part before the bar is what the page links to, since a browser cannot open a
            // member by itself; path keeps both parts for the loader.
            add({file + "|" + member.name, file, shown + " | " + member.name, "", "", 0, {}});
        }
    }

    // Symbolic links are followed to files but not to folders, so no loop can keep the walk going.
    void folder(const std::string &path, const std::string &shown, int depth) {
        std::string error;
        const std::vector<std::string> names = folderNames(path, error);
        // Only the top folder has an empty shown name, and it falls back to its path so that the
        // card has a title.
        if (!error.empty())
            return problem(path, shown.empty() ? path : shown, "cannot list the folder: " + error);
        for (const std::string &name : names) {
            // Checked for each name so that a full list also ends the outer folders: when an inner
            // call returns early, its caller stops at its next name.
            if (full) return;
            const std::string child = joinPath(path, name),
                              childShown = shown.empty() ? name : shown + "/" + name;
            // lstat describes the name itself and stat what it leads to. Both are needed to tell a
            // real folder, which is entered, from a link to one, which is not.
            struct stat link, target;
            if (lstat(child.c_str(), &link) != 0) {
                problem(child, childShown, std::strerror(errno));
                continue;
            }
            if (S_ISDIR(link.st_mode)) {
                if (depth < kMaxDepth)
                    folder(child, childShown, depth + 1);
                else
                    problem(child, childShown, "folders nested too deep: not looked into");
                continue;
            }
            if (stat(child.c_str(), &target) != 0) { // a dangling link, or a loop of links
                problem(child, childShown, std::strerror(errno));
                continue;
            }
            // Real folders were dealt with above, so a folder found here was reached through a
            // link.
            if (S_ISDIR(target.st_mode)) {
                problem(child, childShown, "a link to a folder: not followed");
            } else if (!S_ISREG(target.st_mode)) {
                problem(child, childShown, std::string(kindOf(target.st_mode)) + ", not a level file");
            } else if (isZipName(name)) {
                // The archive test comes before the level test, so a name that passes both is
                // opened as an archive.
                archive(child, childShown);
            } else if (isLevelName(name)) {
                add({child, child, childShown, "", "", 0, {}});
            } else {
                ++skipped;
            }
        }
    }
};

// Both kinds of quote are replaced because the result also goes into attribute values. The text is
// read once, byte by byte, so an ampersand that was just written is not escaped again. Bytes of
// UTF-8 sequences pass through unchanged.
std::string escapeHtml(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Every byte but the unreserved ones and the folder separator as %XX: a name may hold any bytes.
std::string percentEncode(const std::string &path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: 0xE9 then gives the digits 14 and 9, written %E9, while a
    // negative char would index before the start of kHex.
    for (unsigned char c : path) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alphanumeric || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // The percent sign itself is encoded as %25, so a path must go through here only once.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The path from the page's folder to `file`, worked out from the names alone (nothing on disk is
// followed), percent-encoded for an href.
std::string relativeLink(const std::filesystem::path &pageFolder, const std::string &file) {
    std::error_code failed;
    // pageFolder has to be absolute and normalized as well, which runGalleryCommand sees to. With
    // the page in /a/site, the file /a/levels/x gives ../levels/x.
    const std::filesystem::path absolute = std::filesystem::absolute(file, failed).lexically_normal();
    std::filesystem::path relative = absolute.lexically_relative(pageFolder);
    // An empty result means that no relative path could be formed from the two names; the link
    // then carries the absolute path.
    if (relative.empty()) relative = absolute;
    // Encoded, a ':' can no longer make the link's first name read as a scheme.
    return percentEncode(relative.generic_string());
}

// The name must be spelled as in infoCounts. An unknown name gives 0 rather than an error, so a
// rename there would quietly print zeros on the page.
int64_t countOf(const GalleryEntry &entry, const char *name) {
    for (const LevelCount &count : entry.counts)
        if (std::strcmp(count.name, name) == 0) return count.value;
    return 0;
}

// Adds a plain s for every number but one: 0 files, 1 file, 2 files. The noun must be one that
// takes that ending.
std::string plural(size_t n, const char *noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Builds the whole page in memory from the finished entries; walk is only asked for what was
// skipped and whether the list was cut. Text from outside, such as names and reasons, goes through
// escapeHtml on its way in.
std::string pageText(const std::string &dirShown, const std::vector<GalleryEntry> &entries, const Walk &walk,
                     const std::filesystem::path &pageFolder, const std::string &picturesLink) {
    size_t pictures = 0;
    for (const GalleryEntry &e : entries)
        pictures += !e.picture.empty();
    std::ostringstream html;
    // The grid's smallest column of 272 pixels is the 256 of the picture plus 8 of padding on
    // either side of the card.
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>Levels in " << escapeHtml(dirShown) << "</title>\n"
         << "<style>\n"
         << "body{font-family:sans-serif;background:#202020;color:#ddd;margin:1.5em}\n"
         << "a{color:#9cf}\n"
         << ".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(272px,1fr));gap:12px}\n"
         << ".card{background:#2c2c2c;padding:8px;border-radius:4px;overflow-wrap:anywhere}\n"
         << ".card img,.none{display:block;width:256px;height:256px;background:#111}\n"
         << ".none{display:flex;align-items:center;justify-content:center;color:#888}\n"
         << ".name{font-weight:bold;margin-top:6px}\n.facts{font-size:90%;color:#aaa}\n"
         << ".problem{font-size:90%;color:#f99}\n"
         << "</style>\n</head>\n<body>\n"
         << "<h1>Levels in " << escapeHtml(dirShown) << "</h1>\n"
         << "<p>" << plural(entries.size(), "file") << ", " << plural(pictures, "picture");
    if (walk.skipped) html << ", " << plural(walk.skipped, "other file") << " left out";
    if (walk.full) html << "; only the first " << kMaxEntries << " files are listed";
    html << ".</p>\n<div class=\"grid\">\n";
    for (const GalleryEntry &e : entries) {
        // Both links of a card lead to the file on disk, so the members of one archive share the
        // same target.
        const std::string link = relativeLink(pageFolder, e.file);
        html << "<div class=\"card\">\n<a href=\"" << escapeHtml(link) << "\">";
        if (!e.picture.empty())
            html << "<img src=\"" << escapeHtml(percentEncode(picturesLink + "/" + e.picture)) << "\" alt=\""
                 << escapeHtml(e.shown) << "\" width=\"256\" height=\"256\" loading=\"lazy\">";
        else
            html << "<span class=\"none\">no picture</span>";
        html << "</a>\n<div class=\"name\"><a href=\"" << escapeHtml(link) << "\">" << escapeHtml(e.shown)
             << "</a></div>\n";
        // An entry without a problem has been loaded and its picture written, so its generation
        // and counts are filled in.
        if (e.problem.empty()) {
            // The full table of counts becomes the tooltip, one per line; the visible line shows a
            // selection.
            std::ostringstream all;
            for (const LevelCount &c : e.counts)
                all << c.name << " " << c.value << "\n";
            // The model keeps rooms in two lists, and the sum covers both.
            const int64_t rooms = countOf(e, "rooms") + countOf(e, "roomsTRC");
            html << "<div class=\"facts\" title=\"" << escapeHtml(all.str()) << "\">generation "
                 << e.generation << " &middot; " << rooms << " rooms &middot; " << countOf(e, "items")
                 << " items &middot; " << countOf(e, "meshes") << " meshes &middot; "
                 << countOf(e, "movables") << " movables &middot; " << countOf(e, "animations")
                 << " animations &middot; " << countOf(e, "texturePages") << " texture pages</div>\n";
        } else {
            html << "<div class=\"problem\">" << escapeHtml(e.problem) << "</div>\n";
        }
        html << "</div>\n";
    }
    html << "</div>\n</body>\n</html>\n";
    return html.str();
}

// A folder that is already there is fine. mkdir makes one level only, so the parent must exist,
// and a file of the same name ends in the error. The error begins with the path, which is why the
// callers' messages do not add it.
bool makeFolder(const std::string &path, std::string &error) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    if (mkdir(path.c_str(), 0777) == 0) return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

// The progress line: rewritten in place on a terminal, one line per file elsewhere (a log).
void progress(size_t done, size_t total, const std::string &name, bool terminal) {
    // The carriage return goes back to the start of the line and the escape sequence clears it, so
    // a short name leaves no tail of a longer one. No newline is written here; the caller ends the
    // line after the loop.
    if (terminal)
        std::fprintf(stderr, "\r\033[Kvantolex: %zu/%zu %s", done, total, name.c_str());
    else
        std::fprintf(stderr, "vantolex: %zu/%zu %s\n", done, total, name.c_str());
    std::fflush(stderr);
}
} // namespace

int runGalleryCommand(int argc, char **argv, int first, bool verbose) {
    // With argv of program, --gallery, DIR and OUT, argc is 4 and first is 1, which leaves 2. The
    // count is tested first, so the two arguments are only read when they exist.
    if (argc - first - 1 != 2 || argv[first + 1][0] == '\0' || argv[first + 2][0] == '\0') {
        std::fprintf(stderr, "vantolex: --gallery wants DIR OUT.html or DIR OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[first + 1], out = argv[first + 2];
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "vantolex: %s: %s\n", dir.c_str(),
                     errno ? std::strerror(errno) : "not a folder");
        return 1;
    }
    // OUT.html: the pictures go into OUT-pictures beside it. Else OUT is a folder with index.html.
    std::string page, pictures, picturesLink, error;
    if (hasSuffix(out, ".html") || hasSuffix(out, ".htm")) {
        page = out;
        // The name up to its last dot is kept: maps/all.html gives maps/all-pictures.
        pictures = out.substr(0, out.rfind('.')) + "-pictures";
    } else {
        if (!makeFolder(out, error)) {
            std::fprintf(stderr, "vantolex: cannot make the gallery folder %s\n", error.c_str());
            return 1;
        }
        page = joinPath(out, "index.html");
        pictures = joinPath(out, "pictures");
    }
    // The last name alone is enough for the page's links, because the pictures folder lies next to
    // the page in both layouts.
    picturesLink = std::filesystem::path(pictures).filename().string();
    if (!makeFolder(pictures, error)) {
        std::fprintf(stderr, "vantolex: cannot make the pictures folder %s\n", error.c_str());
        return 1;
    }
    std::error_code failed;
    const std::filesystem::path pageFolder =
        std::filesystem::absolute(page, failed).lexically_normal().parent_path();

    Walk walk;
    // The output folders exist by now, so when OUT lies inside DIR the walk goes through them as
    // well.
    walk.folder(dir, "", 0);
    std::vector<GalleryEntry> &entries = walk.entries;

    // Without a renderer the command ends here, and no page is written.
    PreviewRendererPtr renderer = openPreviewRenderer(kPictureSide, verbose, error);
    if (!renderer) {
        std::fprintf(stderr, "vantolex: no pictures can be drawn: %s\n", error.c_str());
        return 1;
    }
    const bool terminal = isatty(STDERR_FILENO) != 0;
    int32_t number = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        GalleryEntry &e = entries[i];
        progress(i + 1, entries.size(), e.shown, terminal);
        // Entries the walk already marked keep their reason and are not opened, though they count
        // in the progress.
        if (!e.problem.empty()) continue;
        e.problem = whyUnreadable(ByteString(e.path.c_str()));
        if (!e.problem.empty()) continue;
        PreviewPicture picture = renderLevelPreview(*renderer, e.path);
        if (!picture.loaded) {
            e.problem = picture.reason;
            continue;
        }
        // previewLevel is read right after the render, while the renderer, shared by all entries,
        // holds this level; what the page needs is copied into the entry.
        e.generation = previewLevel(*renderer).generation;
        e.counts = infoCounts(previewLevel(*renderer));
        char name[32];
        // Numbers are given in page order to levels that loaded: 0001.png, 0002.png and so on.
        // Levels of the same name in different folders therefore get different pictures. Four
        // digits are a minimum width, and 10000.png still fits the buffer.
        std::snprintf(name, sizeof name, "%04d.png", ++number);
        if (!writePng32(joinPath(pictures, name), kPictureSide, kPictureSide, picture.rgba.data(), &error)) {
            e.problem = "the picture could not be written: " + error;
            continue;
        }
        // Set only after the file was written, since pageText takes a non-empty name as proof that
        // there is a picture to show.
        e.picture = name;
    }
    if (terminal && !entries.empty()) std::fputc('\n', stderr);
    // The page comes last because it reads the pictures, problems and counts that the loop above
    // filled in.
    const std::string text = pageText(dir, entries, walk, pageFolder, picturesLink);
    if (!replaceFileWith(page, text.data(), text.size(), error)) {
        std::fprintf(stderr, "vantolex: cannot write the gallery page %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "vantolex: %s: %zu files, %d pictures\n", page.c_str(), entries.size(), number);
    return 0;
}
