// The files kept for the user are read like level files: only small regular text files, never
// waiting on a FIFO; and the panels' settings reach Dear ImGui trimmed to what they could hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/panels/panel_settings.h"
#include "io/user_files.h"

namespace {

std::string scratch(const std::string &name) {
    const std::string folder = testing::TempDir() + "vx_settings_files";
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + name;
    std::remove(path.c_str());
    rmdir(path.c_str());
    return path;
}

void write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsFiles, OnlySmallRegularTextFilesAreRead) {
    const std::string ini = "[Window][Level]\nPos=60,60\nSize=400,300\n\n";
    const std::string fifo = scratch("fifo.ini"), folder = scratch("folder.ini"), big = scratch("big.ini"),
                      binary = scratch("binary.ini"), normal = scratch("normal.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0); // no writer: a plain open would wait for ever
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write(big, std::string((1 << 20) + 1, 'a'));
    write(binary, std::string("[Window][Level]\n\0\x7f\x01garbage", 24));
    write(normal, ini);
    const struct {
        std::string path;
        bool read;
    } cases[] = {
        {fifo, false},  {folder, false}, {big, false}, {binary, false}, {scratch("missing.ini"), false},
        {normal, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::string text = "untouched";
        EXPECT_EQ(readSmallFile(c.path, text, 1 << 20), c.read);
        EXPECT_EQ(text, c.read ? ini : "untouched");
    }
}

TEST(SettingsFiles, PanelSettingsKeepTheLastOfEachSectionUpToTheCap) {
    EXPECT_EQ(trimmedPanelSettings(
                  "stray=1\n[Window][A]\nPos=1,1\n\n[Window][B]\nPos=2,2\n[Window][A]\r\nPos=3,3\n"),
              "[Window][B]\nPos=2,2\n\n[Window][A]\nPos=3,3\n\n");
    EXPECT_EQ(trimmedPanelSettings("[Window]\n[]\nx\n[Table][0x1,4]\n"), "[Table][0x1,4]\n\n");
    // Many sections: only the last kMaxPanelSettingsSections distinct ones reach the loader.
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "[Window][W" + std::to_string(i) + "]\nPos=0,0\n";
    const std::string trimmed = trimmedPanelSettings(many);
    size_t sections = 0;
    for (size_t at = trimmed.find("[Window]"); at != std::string::npos; at = trimmed.find("[Window]", at + 1))
        ++sections;
    EXPECT_EQ(sections, size_t(kMaxPanelSettingsSections));
    EXPECT_NE(trimmed.find("[Window][W99999]"), std::string::npos);
    EXPECT_EQ(trimmed.find("[Window][W0]"), std::string::npos);
}

} // namespace
