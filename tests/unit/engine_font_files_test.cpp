// Font files named from memory: fontconfig's answers kept between runs, used while their files
// exist, and put right by the check after the first picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/font_files.h"
#include "io/user_files.h"

namespace {

// Each test gets a folder of its own, named after it, and the cache variable points there, so the
// user's real font memory is neither read nor changed. Tests plant lines with remember(), look a
// font up, run the check and then read the file back.
class FontFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::TempDir() + "vx_font_files_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(folder_.c_str(), 0755);
        setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
        memory_ = folder_ + "/vantolex/fonts";
        std::remove(memory_.c_str());
        // Answers are also held inside the process, so what an earlier test looked up has to be
        // dropped before the file counts.
        forgetRememberedFontFiles();
        // Any regular file will do as a remembered font file: only its being there is checked.
        stand_in_ = folder_ + "/stand-in.ttf";
        std::ofstream(stand_in_) << "not a font";
    }
    void TearDown() override {
        unsetenv("XDG_CACHE_HOME");
        forgetRememberedFontFiles();
    }
    // Puts the header line before the given entries, whose tab-separated fields are family, style,
    // path, index and face name. Forgetting afterwards makes the next lookup read the new file.
    void remember(const std::string &lines) {
        ASSERT_TRUE(replaceFile(memory_, "vantolex font files 1\n" + lines));
        forgetRememberedFontFiles();
    }
    std::string memoryText() const {
        std::ifstream in(memory_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder_, memory_, stand_in_;
};

TEST_F(FontFilesTest, FirstRunAsksFontconfigAndRemembersTheAnswer) {
    const FontFile asked = askFontconfig("Verdana", FaceStyle::Regular);
    if (asked.path.empty()) GTEST_SKIP() << "fontconfig names no font here";
    EXPECT_EQ(fontFileFor("Verdana", FaceStyle::Regular), asked);
    EXPECT_FALSE(checkRememberedFontFiles()) << "an answer of this run needs no check";
    EXPECT_NE(memoryText().find("Verdana\tregular\t" + asked.path + "\t"), std::string::npos) << memoryText();

    // Only the copy in the process is dropped; the file stays, as it would for a new process.
    forgetRememberedFontFiles(); // the next run
    EXPECT_EQ(fontFileFor("Verdana", FaceStyle::Regular), asked);
    EXPECT_FALSE(checkRememberedFontFiles()) << "fontconfig still says the same";
}

TEST_F(FontFilesTest, ARememberedAnswerIsUsedUntilTheCheckPutsItRight) {
    const FontFile asked = askFontconfig("Verdana", FaceStyle::Regular);
    if (asked.path.empty()) GTEST_SKIP() << "fontconfig names no font here";
    // Index 3 and the made-up face name can only come from the file, so getting them back proves
    // that the remembered entry was used.
    remember("Verdana\tregular\t" + stand_in_ + "\t3\tOld Face\n");
    const FontFile old = fontFileFor("Verdana", FaceStyle::Regular);
    EXPECT_EQ(old.path, stand_in_);
    EXPECT_EQ(old.index, 3);
    EXPECT_EQ(old.name, "Old Face");

    // True means that an answer changed. The lookup and the file must both hold the new one
    // afterwards.
    EXPECT_TRUE(checkRememberedFontFiles());
    EXPECT_EQ(fontFileFor("Verdana", FaceStyle::Regular), asked);
    EXPECT_EQ(memoryText().find(stand_in_), std::string::npos) << "the file holds the new answer";
    EXPECT_FALSE(checkRememberedFontFiles()) << "checked once a run";
}

TEST_F(FontFilesTest, AnswersThatCannotStandAreAskedAgain) {
    const FontFile asked = askFontconfig("Verdana", FaceStyle::Regular);
    // The file entries fail for their path, index, field count, style or a control byte. The last
    // row is well formed but answers for another style, so the regular lookup must not take it.
    struct Case {
        const char *name;
        std::string lines;
    } cases[] = {
        {"file gone", "Verdana\tregular\t" + folder_ + "/gone.ttf\t0\tGone\n"},
        {"relative path", "Verdana\tregular\tstand-in.ttf\t0\tX\n"},
        {"index not a number", "Verdana\tregular\t" + stand_in_ + "\t-1\tX\n"},
        {"missing field", "Verdana\tregular\t" + stand_in_ + "\t0\n"},
        {"unknown style", "Verdana\tbold\t" + stand_in_ + "\t0\tX\n"},
        {"control byte", "Verdana\tregular\t" + stand_in_ + "\t0\tX\rY\n"},
        {"other style only", "Verdana\tany\t" + stand_in_ + "\t0\tX\n"},
    };
    for (const Case &c : cases) {
        remember(c.lines);
        EXPECT_EQ(fontFileFor("Verdana", FaceStyle::Regular), asked) << c.name;
        EXPECT_FALSE(checkRememberedFontFiles()) << c.name;
    }
    // Not our file at all.
    ASSERT_TRUE(replaceFile(memory_, "Verdana\tregular\t" + stand_in_ + "\t0\tX\n"));
    forgetRememberedFontFiles();
    EXPECT_EQ(fontFileFor("Verdana", FaceStyle::Regular), asked);
}

TEST_F(FontFilesTest, WithoutAFolderTheAnswerIsFontconfigs) {
    unsetenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    // Copied before HOME is unset, since the pointer from getenv may not outlive that change.
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    forgetRememberedFontFiles();
    EXPECT_EQ(fontFileFor("Verdana", FaceStyle::Regular), askFontconfig("Verdana", FaceStyle::Regular));
    EXPECT_FALSE(checkRememberedFontFiles());
    // The environment is shared by the whole process, so later tests need HOME back; TearDown does
    // not restore it.
    if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
