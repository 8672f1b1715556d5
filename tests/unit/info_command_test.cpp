// --info and --dump in-process: the JSON printed for levels of each generation, and the exit
// codes and messages of refused files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/cli/info_command.h"
#include "app/cli/json_writer.h"
#include "level/loaders.h"
#include "load_fixtures.h"

using namespace loadtest;
using levelgen::Format;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Runs the info command in-process on generated level files and checks its JSON, exit code and
// error text. A test writes a level built in memory to a temporary file and passes it to runInfo,
// which captures both output streams. The parsed result is then compared with the description the
// file was made from. JsonWriter is also tested alone, because the output has to match nlohmann's
// byte for byte, escapes included.
const Format kGenerations[] = {Format::PHD, Format::TR2, Format::TR3_38, Format::TR4, Format::TRC};

// How nlohmann prints a document: the layout --info and --dump keep.
std::string nlohmannDump(const ordered_json &j) {
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

struct InfoRun {
    int code;
    std::string out, err;
    double seconds; // the whole command, as the same clock measures it
};

// The clock brackets only the command, so its time is an upper bound for the load time that the
// command itself reports.
InfoRun runInfo(const std::string &path, bool dump) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto started = std::chrono::steady_clock::now();
    int code = runInfoCommand(path.c_str(), dump);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Reading the captured text also ends the capture. Both streams must be read on every run,
    // because gtest allows only one capture of each at a time.
    InfoRun r{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr(),
              seconds};
    return r;
}

TEST(InfoCommand, SummaryOfEveryGeneration) {
    levelgen::LevelDesc d = levelgen::demoLevel();
    for (Format format : kGenerations) {
        std::string path =
            writeTemp("info" + levelgen::extensionFor(format), levelgen::writeLevel(d, format));
        InfoRun r = runInfo(path, false);
        // Stops here on failure, since parsing the empty output of a refused file would throw and
        // hide the message in r.err.
        ASSERT_EQ(r.code, 0) << r.err;
        json j = json::parse(r.out);
        EXPECT_EQ(j["file"], path);
        EXPECT_EQ(j["generation"], levelgen::generationOf(format));
        EXPECT_EQ(j["version"], levelgen::versionWord(format));
        // In seconds: some time, and no more than the whole command took.
        ASSERT_TRUE(j["loadSeconds"].is_number()) << j["loadSeconds"];
        EXPECT_GT(j["loadSeconds"].get<double>(), 0.0);
        EXPECT_LE(j["loadSeconds"].get<double>(), r.seconds);
        const json &c = j["counts"];
        // Fifth-generation rooms are counted under a key of their own, so one of the two room
        // counts holds the number and the other must be 0.
        bool fifth = format == Format::TRC;
        EXPECT_EQ(c["rooms"], fifth ? 0 : d.rooms.size());
        EXPECT_EQ(c["roomsTRC"], fifth ? d.rooms.size() : 0);
        EXPECT_EQ(c["items"], d.items.size());
        EXPECT_EQ(c["meshes"], d.meshes.size());
        EXPECT_EQ(c["texturePages"], d.pages.size());
        EXPECT_EQ(c["animations"], d.animations.size());
        // These counts are checked for presence only, not for their values.
        for (const char *key : {"textureRects", "movables", "spriteTextures", "spriteSequences", "meshLinks",
                                "stateChanges", "animDispatches", "animCommands", "frames", "meshTrees",
                                "floorData", "meshPointers", "keyframeOffsets", "animatedTextureWords"})
            EXPECT_TRUE(c.contains(key)) << key;
        EXPECT_FALSE(j.contains("items")); // only --dump prints the tables
    }
}

// The output is written as it goes; parsed and dumped again by nlohmann, it gives the same bytes.
TEST(InfoCommand, OutputIsNlohmannsLayout) {
    for (Format format : kGenerations) {
        std::string path = writeTemp("layout" + levelgen::extensionFor(format),
                                     levelgen::writeLevel(levelgen::demoLevel(), format));
        for (bool dump : {false, true}) {
            InfoRun r = runInfo(path, dump);
            ASSERT_EQ(r.code, 0) << r.err;
            // The round trip exposes any difference in indentation, spacing or number format: a
            // number written as 1.50 would come back as 1.5. The newline is added because dump
            // does not end with one.
            EXPECT_EQ(nlohmannDump(ordered_json::parse(r.out)) + "\n", r.out)
                << path << (dump ? " --dump" : "");
        }
    }
}

TEST(JsonWriter, StringsEscapedAsNlohmannEscapesThem) {
    using namespace std::literals;
    // The first text needs the sv suffix, because a plain literal would end at its zero byte. The
    // later ones hold malformed UTF-8, where the writer must agree with nlohmann on how many bytes
    // one replacement covers and where reading resumes: the "(" after \xc3 is kept.
    const std::string_view cases[] = {
        "nul \0, controls \x01\x1f, delete \x7f"sv,
        "\b\t\n\f\r",
        "quote \" backslash \\ slash /",
        "four bytes \xf0\x9f\x98\x80, two \xc3\xa9",
        "bad leads \x80 \xc1 \xff, cut short \xc3( \xe2\x82x",
        "overlong \xe0\x80\xaf, surrogate \xed\xa0\x80, past U+10FFFF \xf4\x90\x80\x80",
        "cut at the end \xf0\x9f\x98",
    };
    for (std::string_view text : cases) {
        std::ostringstream out;
        JsonWriter(out).value(text);
        EXPECT_EQ(out.str(), nlohmannDump(ordered_json(text))) << text;
    }
}

TEST(InfoCommand, DumpOfTheLinkedModel) {
    levelgen::LevelDesc d = levelgen::demoLevel();
    std::string path = writeTemp("dump.tr4", levelgen::writeLevel(d, Format::TR4));
    InfoRun r = runInfo(path, true);
    ASSERT_EQ(r.code, 0) << r.err;
    json j = json::parse(r.out);
    // Indexing a non-const json with a missing key or position yields null instead of failing, so
    // the size is confirmed before the first room is used.
    ASSERT_EQ(j["rooms"].size(), d.rooms.size());
    const json &room = j["rooms"][0];
    for (const char *key : {"x", "z", "numX", "numZ", "vertices", "faces", "sprites", "portals", "lights",
                            "alternateRoom", "flags", "isAlternate", "boundsMin", "boundsMax", "statics"})
        EXPECT_TRUE(room.contains(key)) << key;
    EXPECT_EQ(room["x"], d.rooms[0].x);
    EXPECT_EQ(room["boundsMin"].size(), 3u);
    EXPECT_EQ(j["items"].size(), d.items.size());
    EXPECT_EQ(j["items"][0]["movableIndex"], 0);
    EXPECT_EQ(j["movables"][0]["itemIndex"], 0);
    EXPECT_EQ(j["animations"].size(), d.animations.size());
    EXPECT_TRUE(j["animations"][0].contains("firstKeyframeSlot"));
    EXPECT_EQ(j["textureRects"][0]["corners"].size(), 4u);
    EXPECT_EQ(j["meshLinks"].size(), d.staticMeshes.size());
    EXPECT_EQ(j["roomsTRC"].size(), 0u);
    // Page checksums are zlib's CRC-32 of the RGBA bytes of each page.
    ASSERT_EQ(j["texturePages"].size(), d.pages.size());
    // The inner call with a null buffer returns the starting value of the checksum, and the outer
    // one runs over the bytes of the page.
    uLong crc = crc32(crc32(0L, Z_NULL, 0), d.pages[0].rgba.data(), (uInt)d.pages[0].rgba.size());
    char hex[16];
    // Padded to eight digits, so a checksum of 0x1f reads "0000001f", and a writer that drops
    // leading zeros fails.
    std::snprintf(hex, sizeof hex, "%08lx", (unsigned long)crc);
    EXPECT_EQ(j["texturePages"][0]["crc32"], hex);
    // Floats carry at most 9 significant digits.
    for (const json &rect : j["textureRects"])
        for (const json &corner : rect["corners"]) {
            std::string text = corner[0].dump();
            // Counting starts at the first nonzero digit, so 0.00390625 has six significant
            // digits. For 0.0 nothing is found and the loop below does not run, which leaves the
            // count at 0.
            size_t first = text.find_first_of("123456789");
            int digits = 0;
            // Stops at the exponent, whose digits add no precision.
            for (size_t i = first; i < text.size() && text[i] != 'e'; ++i)
                digits += text[i] >= '0' && text[i] <= '9';
            EXPECT_LE(digits, 9) << text;
        }
}

TEST(InfoCommand, FifthGenerationRoomsInTheDump) {
    levelgen::LevelDesc d = levelgen::demoLevel();
    std::string path = writeTemp("dump.trc", levelgen::writeLevel(d, Format::TRC));
    InfoRun r = runInfo(path, true);
    ASSERT_EQ(r.code, 0) << r.err;
    json j = json::parse(r.out);
    ASSERT_EQ(j["roomsTRC"].size(), d.rooms.size());
    const json &room = j["roomsTRC"][0];
    for (const char *key :
         {"x", "z", "numX", "numZ", "layers", "vertices", "faces", "statics", "boundsMin", "boundsMax"})
        EXPECT_TRUE(room.contains(key)) << key;
    // Here the dump gives the number of vertices, not a list of them.
    EXPECT_EQ(room["vertices"], d.rooms[0].vertices.size());
    EXPECT_EQ(j["rooms"].size(), 0u);
}

TEST(InfoCommand, RefusedFilesExitWithOneAndTheMessage) {
    // Each letter damages a different part of the file, and each damage must be refused with its
    // own message.
    levelgen::Breakage encrypted, hub, data;
    encrypted.badChunk = 'A';
    hub.badChunk = 'C';
    data.badChunk = 'D';
    levelgen::LevelDesc tiny = levelgen::tinyLevel();
    struct {
        std::string path;
        const char *message;
    } cases[] = {
        {writeTemp("enc.tr4", levelgen::writeLevel(tiny, Format::TR4, encrypted)), kTr4Encrypted},
        {writeTemp("hub.tr4", levelgen::writeLevel(tiny, Format::TR4, hub)), kTr4Hub},
        {writeTemp("data.tr4", levelgen::writeLevel(tiny, Format::TR4, data)), kTr4DataBroken},
        {writeTemp("text.tr4", {'h', 'e', 'l', 'l', 'o'}), kUnknownFileType},
        {tempDir() + "/missing.tr4", "Cannot open "},
    };
    for (const auto &c : cases) {
        InfoRun r = runInfo(c.path, false);
        EXPECT_EQ(r.code, 1) << c.path;
        // Nothing may reach standard output on a refusal, so a program reading the JSON never gets
        // half a document.
        EXPECT_EQ(r.out, "") << c.path;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
    }
    // The dump path must also pass on the system's reason for a missing file, not just the path.
    EXPECT_NE(runInfo(tempDir() + "/missing.tr4", true).err.find("No such file"), std::string::npos);
}

} // namespace
