// A whole file written beside its name and renamed over it: the new bytes or the old ones,
// never half, and no temporary file left behind either way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/file_replace.h"

namespace fs = std::filesystem;

namespace {
std::string contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}
} // namespace

TEST(FileReplace, NewBytesOrOldOnesAndNothingElse) {
    const fs::path folder = fs::temp_directory_path() / ("vx-replace-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "a.txt";
    std::string error;
    ASSERT_TRUE(replaceFileWith(file.string(), "first", 5, error)) << error;
    ASSERT_TRUE(replaceFileWith(file.string(), "second", 6, error)) << error;
    EXPECT_EQ(contents(file), "second");
    // The permissions a file made by open() would have, not mkstemp's owner-only ones.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    // A name that is a folder and a folder that is missing: refused with the reason, the old
    // bytes kept.
    EXPECT_FALSE(replaceFileWith(folder.string(), "x", 1, error));
    EXPECT_EQ(error.rfind(folder.string() + ": ", 0), 0u) << error;
    EXPECT_FALSE(replaceFileWith((folder / "no" / "b.txt").string(), "x", 1, error));
    EXPECT_EQ(contents(file), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}
