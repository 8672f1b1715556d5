// Saving edited levels: without edits the file comes back byte for byte (archive members too);
// with a move, a turn or a placement the saved file loads with exactly that record changed and
// the rest of the bytes as they were; placements the layout cannot take are refused when made;
// the window's save names a free file beside the original and minds a file changed on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "app/cli/save_command.h"
#include "edit_snapshot.h"
#include "level/level_writer.h"
#include "load_fixtures.h"
#include "sim/edit_history.h"
#include "sim/edit_mode.h"
#include "sim/sim_state.h"

using namespace loadtest;
using levelgen::Format;

namespace {

// Brings saved text into the type the generator returns, so the two compare directly; zero bytes
// inside are kept.
std::vector<uint8_t> bytesOf(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A refused save marks the test as failed with the writer's reason, but the caller still goes on
// with whatever is in out.
std::string saved(const Level &level) {
    std::string out;
    const char *reason = nullptr;
    EXPECT_TRUE(writeEditedLevel(level, out, &reason)) << (reason ? reason : "");
    return out;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty string.
std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A zip of one stored member (local header only: the reader never needs the directory).
std::vector<uint8_t> storedZip(const std::string &name, const std::vector<uint8_t> &data) {
    std::vector<uint8_t> b;
    // Writes the low n bytes of v, lowest first: put(0x04034b50, 4) gives 50 4b 03 04.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back((uint8_t)(v >> (8 * i)));
    };
    // Signature, version, flags, method 0 (stored), time, date and checksum. The checksum stays 0,
    // so these archives load only while the reader does not compare it.
    put(0x04034b50, 4), put(20, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4);
    // A stored member has equal packed and unpacked sizes. The name length and an extra length of
    // 0 follow, so the data starts right after the name.
    put((uint32_t)data.size(), 4), put((uint32_t)data.size(), 4), put((uint32_t)name.size(), 2), put(0, 2);
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), data.begin(), data.end());
    // The signature of a central directory entry marks where the members end.
    put(0x02014b50, 4);
    return b;
}

TEST(SaveWithoutEdits, GivesTheFileByteForByte) {
    for (Format format : levelgen::allFormats()) {
        const std::vector<uint8_t> file = levelgen::writeLevel(levelgen::demoLevel(), format);
        auto level = newLevel();
        ASSERT_TRUE(loadNamed(*level, "plain" + levelgen::extensionFor(format), file).loaded);
        EXPECT_TRUE(bytesOf(saved(*level)) == file) << levelgen::formatName(format);

        // Edits that were all undone change no byte either (the chunk is not compressed again).
        moveItemBy(*level, 1, 300);
        // The undo takes an EditState and a text buffer, but only its effect on the level matters
        // here: after it the writer must again see nothing to change.
        EditState edit;
        char text[96];
        undoLastEdit(*level, edit, text, sizeof text);
        EXPECT_TRUE(bytesOf(saved(*level)) == file) << levelgen::formatName(format) << " after an undo";
    }
    // An archive member is saved as the plain file it holds.
    const std::vector<uint8_t> tr4 = levelgen::writeLevel(levelgen::demoLevel(), Format::TR4);
    const std::string archive = writeTemp("levels.zip", storedZip("sub/Cave.tr4", tr4));
    auto level = newLevel();
    // The archive and its member are joined by '|'. The saved bytes are then compared with the
    // member, not with the zip around it.
    ASSERT_TRUE(runFormatCheck(*level, ByteString((archive + "|sub/Cave.tr4").c_str())).loaded);
    EXPECT_TRUE(bytesOf(saved(*level)) == tr4);
}

// Each case loads a fresh level, makes one edit, saves, and loads the result into a second level.
// The snapshots show that the edit survived; the byte comparisons after them show that nothing
// else moved.
TEST(SaveWithEdits, TheSavedFileHoldsExactlyTheEdit) {
    struct Case {
        // Not only a label: a name containing "static" selects the static record sizes and offsets
        // further down.
        const char *name;
        std::function<void(Level &, EditState &)> edit;
        // 0 means a record is written over in place and the file keeps its size; 1 means the file
        // grows by one record.
        int grows; // records added
    };
    const Case cases[] = {
        {"move an item", [](Level &l, EditState &) { moveItemBy(l, 1, 1536); }, 0},
        {"turn an item",
         [](Level &l, EditState &e) {
             e.selectedItem = 2;
             turnSelection(l, e);
         },
         0},
        {"turn a static",
         [](Level &l, EditState &e) {
             // A static is selected by its index together with its room, while an item needs only
             // its index.
             e.selectedStatic = 0, e.selectedStaticRoom = 0;
             turnSelection(l, e);
         },
         0},
        {"place an item",
         [](Level &l, EditState &) { ASSERT_GE(placeNewItem(l, 1, make(1500, 0, 1500), 0), 0); }, 1},
        {"place a static",
         [](Level &l, EditState &) { ASSERT_GE(placeNewStatic(l, 0, make(1500, 0, 2500), 1), 0); }, 1},
    };
    for (Format format : levelgen::allFormats()) {
        // writeLevel fills this with the byte offsets of named parts of the file, which the
        // comparisons below use.
        levelgen::Layout layout;
        const std::vector<uint8_t> file = levelgen::writeLevel(levelgen::demoLevel(), format, {}, &layout);
        const std::string ext = levelgen::extensionFor(format);
        for (const Case &c : cases) {
            const bool statics = std::string(c.name).find("static") != std::string::npos;
            if (statics && format == Format::TRC) continue; // refused, below
            SCOPED_TRACE(levelgen::formatName(format) + ": " + c.name);
            auto level = newLevel();
            ASSERT_TRUE(loadNamed(*level, "edited" + ext, file).loaded);
            const EditSnapshot before = editSnapshot(*level);
            EditState edit;
            c.edit(*level, edit);
            const EditSnapshot shown = editSnapshot(*level);
            // Guards against an edit that does nothing, which would pass the later checks without
            // testing them.
            ASSERT_EQ(differingRecords(before, shown), 1);

            const std::string out = saved(*level);
            auto again = newLevel();
            ASSERT_TRUE(loadNamed(*again, "again" + ext, bytesOf(out)).loaded);
            // Compared with what the edited level showed, so the saved file must reproduce the
            // edit itself and not merely load.
            EXPECT_TRUE(editSnapshot(*again) == shown);

            // Around the edit the bytes are the file's own: a record written over in place, a
            // placed one inserted after the last of its list with the count before the list
            // raised, or for the fourth generation only the level-data chunk made anew.
            const std::string original(file.begin(), file.end());
            if (format == Format::TR4) {
                EXPECT_EQ(out.compare(0, layout.at("chunkD"), original, 0, layout.at("chunkD")), 0)
                    << "the pages stay as they were";
                // The new chunk may differ in length from the old one, so the sound data is
                // compared as the last bytes of both files and not at one offset.
                const size_t sound = file.size() - layout.at("sound");
                EXPECT_EQ(out.compare(out.size() - sound, sound, original, layout.at("sound")), 0)
                    << "the sound data stays as it was";
                continue;
            }
            const bool first = levelgen::generationOf(format) == 1;
            // Bytes per record: a static takes 18 in the first generation and 20 later, an item 22
            // and 24.
            const size_t record = statics ? (first ? 18 : 20) : (first ? 22 : 24);
            if (!c.grows) {
                ASSERT_EQ(out.size(), file.size());
                // Narrows from both ends to the smallest span that holds every differing byte. It
                // may be no longer than one record, so a second change elsewhere in the file would
                // stretch it past the limit.
                size_t from = 0, to = file.size();
                while (from < to && out[from] == original[from])
                    ++from;
                while (to > from && out[to - 1] == original[to - 1])
                    --to;
                EXPECT_LE(to - from, record);
                continue;
            }
            // The placed static ends up in room 1, so that room's count is the one that was
            // raised. Items have a single list for the whole level.
            const size_t countAt = statics ? (size_t)level->rooms[1].staticsAt : layout.at("items");
            const size_t countSize = statics ? 2 : 4;
            // Taken from the snapshot before the edit, because the level itself already holds the
            // placed record.
            const size_t n = statics ? before.statics[1].size() : before.items.size();
            // The end of the old list, where the new record goes. With 3 items of 24 bytes it is
            // countAt + 4 + 72, and the old bytes from there on move up by 24.
            const size_t at = countAt + countSize + n * record;
            ASSERT_EQ(out.size(), file.size() + record);
            // Three stretches must match: up to the count, from behind the count to the end of the
            // old list, and the rest moved by one record. The count and the new record are left
            // out, as they are meant to differ.
            EXPECT_EQ(out.compare(0, countAt, original, 0, countAt), 0);
            EXPECT_EQ(out.compare(countAt + countSize, at - countAt - countSize, original,
                                  countAt + countSize, at - countAt - countSize),
                      0);
            EXPECT_EQ(out.compare(at + record, std::string::npos, original, at), 0);
        }
    }
}

// A refused placement returns -1, leaves its reason in history.refusal, and adds neither an item
// nor an entry to the history.
TEST(PlacementRefusals, NamedWhenThePlacementIsMade) {
    struct Case {
        const char *name;
        Format format;
        levelgen::Breakage breakage;
        std::function<int32_t(Level &)> place;
        const char *says;
    };
    levelgen::Layout layout;
    // Written only to learn where the item list starts; the returned bytes are not used.
    levelgen::writeLevel(levelgen::demoLevel(), Format::PHD, {}, &layout);
    levelgen::Breakage cutItems;
    // 4 bytes of count and 30 of records: the first item takes 22, so 8 bytes of the second
    // remain.
    cutItems.truncateAt = layout.at("items") + 4 + 30; // inside the second item
    const Case cases[] = {
        {"a static in a fifth-generation level",
         Format::TRC,
         {},
         [](Level &l) { return placeNewStatic(l, 0, make(0, 0, 0), 0); },
         "Fifth-generation rooms"},
        {"an item into a list the file cuts short", Format::PHD, cutItems,
         [](Level &l) { return placeNewItem(l, 1, make(0, 0, 0), 0); },
         "item list of this file is cut short"},
        {"a static past what the room's count may hold",
         Format::TR4,
         {},
         [](Level &l) {
             // 32767 is the largest signed 16-bit value, and a room's static count takes two
             // bytes. One more static would not fit.
             l.rooms[0].statics.setCount(32767);
             return placeNewStatic(l, 0, make(0, 0, 0), 0);
         },
         "as many statics"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto level = newLevel();
        // The shortened file still has to load, since the refusal comes from the placement and not
        // from the loader.
        ASSERT_TRUE(loadFormat(*level, levelgen::demoLevel(), c.format, c.breakage).loaded);
        const int32_t items = level->items.count();
        EXPECT_EQ(c.place(*level), -1);
        EXPECT_EQ(level->items.count(), items);
        // An ASSERT, because the next check builds a std::string from this pointer, which must not
        // be null.
        ASSERT_NE(level->history.refusal, nullptr);
        EXPECT_NE(std::string(level->history.refusal).find(c.says), std::string::npos)
            << level->history.refusal;
        EXPECT_TRUE(level->history.edits.empty());
        // Nothing is selected, so the refusal is what is left to describe. The exact match also
        // shows that the reason fits in the buffer.
        EditState edit;
        char text[160];
        describeSelection(*level, edit, nullptr, text, sizeof text);
        EXPECT_STREQ(text, level->history.refusal) << "the status line after the drag says why";
    }

    // A move into a list whose place in the file is unknown is refused at save time, by name.
    auto level = newLevel();
    // Unlike a placement, the move is accepted in memory; only the writer, which needs the
    // record's place in the file, turns it down and sets reason.
    ASSERT_TRUE(loadFormat(*level, levelgen::demoLevel(), Format::PHD, cutItems).loaded);
    moveItemBy(*level, 0, 10);
    std::string out;
    const char *reason = nullptr;
    EXPECT_FALSE(writeEditedLevel(*level, out, &reason));
    EXPECT_STREQ(reason, kSaveItemsCut);
}

TEST(WindowSave, BesideTheOriginalUnderAFreeNameAndMindingTheDisk) {
    const std::string folder = tempDir() + "/window_save";
    mkdir(folder.c_str(), 0755);
    const std::vector<uint8_t> file = levelgen::writeLevel(levelgen::demoLevel(), Format::TR2);
    const std::string path = folder + "/Great Wall.tr2";
    writeTemp("window_save/Great Wall.tr2", file);
    auto level = newLevel();
    ASSERT_TRUE(runFormatCheck(*level, ByteString(path.c_str())).loaded);
    moveItemBy(*level, 1, 1024);
    EXPECT_TRUE(hasUnsavedEdits(level->history));

    // The suffix goes before the extension. Asking for the name creates no file, so the save right
    // after it gets the same one.
    EXPECT_EQ(editedFilePath(path), folder + "/Great Wall_edited.tr2");
    EXPECT_EQ(std::string(saveShownLevel(*level, path)), "Saved " + folder + "/Great Wall_edited.tr2");
    EXPECT_FALSE(hasUnsavedEdits(level->history));
    // Saving again without new edits still writes a file, under the next free number, with the
    // same content.
    EXPECT_EQ(std::string(saveShownLevel(*level, path)), "Saved " + folder + "/Great Wall_edited_1.tr2");
    EXPECT_TRUE(bytesOf(readWhole(path)) == file) << "the original is never written";
    const std::string first = readWhole(folder + "/Great Wall_edited.tr2");
    EXPECT_EQ(first, readWhole(folder + "/Great Wall_edited_1.tr2"));

    // Changed on disk since the load: said once, nothing written; pressed again, the level as
    // loaded (with its edit) is written.
    writeTemp("window_save/Great Wall.tr2", levelgen::writeLevel(levelgen::tinyLevel(), Format::TR2));
    EXPECT_NE(std::string(saveShownLevel(*level, path)).find("changed on disk"), std::string::npos);
    // access() returning nonzero means the file does not exist, so the warning took up no name and
    // the next save can use _2.
    EXPECT_NE(access((folder + "/Great Wall_edited_2.tr2").c_str(), F_OK), 0);
    EXPECT_EQ(std::string(saveShownLevel(*level, path)), "Saved " + folder + "/Great Wall_edited_2.tr2");
    // Equal to the first save, so the output is built on the file as it was loaded and not on the
    // other level now at that path.
    EXPECT_EQ(readWhole(folder + "/Great Wall_edited_2.tr2"), first);

    // An archive member goes to the working directory.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The archive is never created: the name comes from the path text alone, and the member's
    // folder "levels/" is dropped.
    EXPECT_EQ(editedFilePath(folder + "/pack.zip|levels/Cave.tr4"), std::string(cwd) + "/Cave_edited.tr4");
}

// The output path comes first, the input second. The result is 0 when written, 2 when both name
// the same file, and 1 when the input cannot be loaded.
TEST(SaveCommand, WritesTheLevelAndNeverOverTheOriginal) {
    const std::vector<uint8_t> file = levelgen::writeLevel(levelgen::demoLevel(), Format::TRC);
    const std::string path = writeTemp("command.trc", file), out = tempDir() + "/command_copy.trc";
    EXPECT_EQ(runSaveCommand(out.c_str(), path.c_str()), 0);
    EXPECT_TRUE(bytesOf(readWhole(out)) == file);
    EXPECT_EQ(runSaveCommand(path.c_str(), path.c_str()), 2);
    // The refusal has to come before the output is opened for writing, or the original would
    // already be emptied.
    EXPECT_TRUE(bytesOf(readWhole(path)) == file);
    EXPECT_EQ(runSaveCommand(out.c_str(), (tempDir() + "/missing.trc").c_str()), 1);
}

} // namespace
