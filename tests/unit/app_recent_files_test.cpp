// The recent-levels list and the file browser's listings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "app/panels/browser_entries.h"
#include "app/panels/recent_files.h"

namespace {

// Formatting an empty list leaves just the header, so the cases need not repeat its text and
// follow it if it changes.
std::string header() { return formatRecentFiles({}); }

// Text without the header gives an empty list, however valid its lines look. After the header, a
// bad line is dropped by itself and the good ones around it stay. The cases with zero bytes pass
// an explicit length, as a plain literal would end at the first zero.
TEST(RecentFiles, ParseKeepsOrderDropsDuplicatesAndBrokenLines) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"in order", header() + "/b.tr4\n/a.phd\n", {"/b.tr4", "/a.phd"}},
        {"duplicates", header() + "/a.tr4\n/b.tr4\n/a.tr4\n", {"/a.tr4", "/b.tr4"}},
        {"blank and relative lines", header() + "\nrel.tr4\n/x.zip|m.tr4\n", {"/x.zip|m.tr4"}},
        {"control bytes", header() + std::string("/a\0b.tr4\n/c\r\n/ok.tr4\n", 22), {"/ok.tr4"}},
        {"no header: not ours", "/a.tr4\n/b.tr4\n", {}},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}},
        {"empty", "", {}},
        {"at most ten",
         [] {
             // Fourteen good lines go in and the first ten stay: the front of the file holds the
             // newest entries, so the cut falls on the oldest.
             std::string t = header();
             for (int i = 0; i < 14; ++i)
                 t += "/" + std::to_string(i) + ".tr4\n";
             return t;
         }(),
         {"/0.tr4", "/1.tr4", "/2.tr4", "/3.tr4", "/4.tr4", "/5.tr4", "/6.tr4", "/7.tr4", "/8.tr4",
          "/9.tr4"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseRecentFiles(c.text), c.expected) << c.name;
}

TEST(RecentFiles, AddMovesToTheFrontAndKeepsTen) {
    std::vector<std::string> list;
    // Each new path goes to the front, so after twelve additions 11 leads and the two oldest, 0
    // and 1, have dropped off, which leaves 2 at the back.
    for (int i = 0; i < 12; ++i)
        addRecentFile(list, "/" + std::to_string(i) + ".tr4");
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "/11.tr4");
    EXPECT_EQ(list.back(), "/2.tr4");
    addRecentFile(list, "/5.tr4"); // already there: moves up, no copy
    EXPECT_EQ(list.front(), "/5.tr4");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/5.tr4"), 1);
    EXPECT_EQ(list.size(), 10u);
    addRecentFile(list, "/new\nline.tr4"); // would split on reading: not kept
    EXPECT_EQ(list.front(), "/5.tr4");
    // What is written must read back the same, in the same order. This is why a path holding a
    // line break is refused on adding.
    EXPECT_EQ(parseRecentFiles(formatRecentFiles(list)), list);
}

TEST(RecentFiles, OneEntryPerFileWhateverItsSpelling) {
    // Folders that do not exist are compared as written; existing ones as the system finds them.
    const std::string dir = testing::TempDir() + "vx_recent_spellings";
    // The results of mkdir are ignored and an existing link is accepted, because the folder may be
    // left from an earlier run.
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/sub").c_str(), 0755);
    // The archive has to exist for the link and the "sub/.." spelling to be resolved by the
    // system.
    std::ofstream(dir + "/pack.zip") << "x";
    ASSERT_TRUE(symlink((dir + "/pack.zip").c_str(), (dir + "/link.zip").c_str()) == 0 || errno == EEXIST);
    const std::string d = "/no-such-vx-dir/levels";
    // The part after the bar is compared without regard to letter case or to the direction of its
    // slashes, while the part before it keeps its case. The rows marked false guard against
    // merging files that are really different.
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {d + "/pack.zip|levels/Demo.tr4", d + "/pack.zip|levels/demo.tr4", true},
        {d + "/pack.zip|levels/demo.tr4", d + "/pack.zip|LEVELS\\DEMO.TR4", true},
        {d + "/pack.zip||levels/demo.tr4", d + "/pack.zip|levels/demo.tr4", true},
        {d + "/./pack.zip|a.tr4", d + "/pack.zip|a.tr4", true},
        {d + "//x/./a.tr4", d + "/x/a.tr4", true},
        {d + "/x/a.tr4/.", d + "/x/a.tr4", true},
        {dir + "/sub/../pack.zip|a.tr4", dir + "/pack.zip|A.TR4", true},
        {dir + "/link.zip|a.tr4", dir + "/pack.zip|a.tr4", true},
        // The archive and a plain file are opened as given: their case counts.
        {d + "/Pack.zip|a.tr4", d + "/pack.zip|a.tr4", false},
        {d + "/A.tr4", d + "/a.tr4", false},
        // The lookup takes a member name as it stands, "./" and all.
        {d + "/pack.zip|./a.tr4", d + "/pack.zip|a.tr4", false},
        {d + "/pack.zip|a.tr4", d + "/pack.zip", false},
        {d + "/pack.zip|a.tr4", d + "/pack.zip|b.tr4", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(recentFileKey(c.a) == recentFileKey(c.b), c.same) << c.a << " / " << c.b;
        // The unrelated entry shows that replacing one spelling with another leaves the rest of
        // the list alone: the same file gives two entries, different files give three.
        std::vector<std::string> list = {"/other.tr4"};
        addRecentFile(list, c.a);
        addRecentFile(list, c.b);
        // The newest spelling is kept, at the front.
        const std::vector<std::string> expected = c.same ? std::vector<std::string>{c.b, "/other.tr4"}
                                                         : std::vector<std::string>{c.b, c.a, "/other.tr4"};
        EXPECT_EQ(list, expected) << c.a << " / " << c.b;
        // A list written before keeps its first spelling of a file.
        EXPECT_EQ(parseRecentFiles(header() + c.a + "\n" + c.b + "\n").size(), c.same ? 1u : 2u) << c.a;
    }
}

TEST(RecentFiles, SavedUnderXdgConfigHomeAndReadBack) {
    std::string dir = testing::TempDir() + "vx_recent_config";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::string file = recentFilesPath();
    EXPECT_EQ(file, dir + "/vantolex/recent");
    // A space and bytes that are not valid UTF-8 must survive the round trip, since file names are
    // plain bytes here.
    std::vector<std::string> list = {"/levels/one level.tr4", "/x/\xff\xfe.phd"};
    // The test does not create the folder, so on a first run the save has to make it, along with
    // the one inside it.
    ASSERT_TRUE(saveRecentFiles(file, list));
    EXPECT_EQ(loadRecentFiles(file), list);
    { std::ofstream(file, std::ios::trunc) << "garbage"; }
    EXPECT_TRUE(loadRecentFiles(file).empty());
    // With the variable gone, the path must fall back to .config under HOME.
    unsetenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    // The value is copied before HOME is changed, because setenv may invalidate the pointer that
    // getenv returned.
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(recentFilesPath(), "/home/someone/.config/vantolex/recent");
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(absoluteLevelPath("/a/b.tr4"), "/a/b.tr4");
    // Only the leading slash is checked, as the rest depends on the folder the test runs in.
    EXPECT_EQ(absoluteLevelPath("b.zip|c.tr4").front(), '/');
}

// Extensions match in either letter case, while the text file and the hidden level are left out.
TEST(BrowserEntries, FoldersFirstLevelsAndArchivesOnly) {
    std::string dir = testing::TempDir() + "vx_browser_list";
    mkdir(dir.c_str(), 0755);
    for (const char *name :
         {"b.TR4", "a.phd", "notes.txt", "Pack.zip", "c.Trc", "d.tub", "e.tr2", ".hidden.tr4"})
        std::ofstream(dir + "/" + name) << "x";
    mkdir((dir + "/Zeta").c_str(), 0755);
    mkdir((dir + "/alpha").c_str(), 0755);
    mkfifo((dir + "/pipe.tr4").c_str(), 0644); // listed by stat only, never opened: left out
    std::string error;
    std::vector<BrowserEntry> got = listFolder(dir, error);
    EXPECT_EQ(error, "");
    std::vector<std::string> names;
    for (const BrowserEntry &e : got)
        names.push_back(e.name);
    // Names sort without regard to case: alpha comes before Zeta, and Pack.zip after e.tr2,
    // although capitals come first in byte order.
    EXPECT_EQ(names, (std::vector<std::string>{"..", "alpha", "Zeta", "a.phd", "b.TR4", "c.Trc", "d.tub",
                                               "e.tr2", "Pack.zip"}));
    // Index 3 is the first entry after ".." and the two folders.
    EXPECT_EQ(got[3].kind, BrowserEntry::Level);
    EXPECT_EQ(got.back().kind, BrowserEntry::Archive);
    // A folder that cannot be read is reported through the error text, which an earlier success
    // left empty.
    listFolder(dir + "/missing", error);
    EXPECT_FALSE(error.empty());
    // Going up from a top folder gives "/" and not an empty path, and joining onto the root adds
    // no second slash.
    EXPECT_EQ(joinPath("/a/b", ".."), "/a");
    EXPECT_EQ(joinPath("/a", ".."), "/");
    EXPECT_EQ(joinPath("/", "x"), "/x");
}

} // namespace
