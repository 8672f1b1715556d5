// Helpers of the loader tests: level files written by levelgen into a private temporary folder,
// loaded through the format check the way the worker runs it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/load_driver.h"
#include "level/load_progress.h"
#include "levelgen/levelgen.h"

namespace loadtest {

// One folder per test process, removed by nobody: the files are small and the folder is in /tmp.
inline const std::string &tempDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/vx_load_test_XXXXXX";
        const char *made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

inline std::string writeTemp(const std::string &name, const std::vector<uint8_t> &bytes) {
    std::string path = tempDir() + "/" + name;
    // Written here rather than by levelgen::writeFile, which hands fwrite the null data pointer
    // of an empty vector (undefined behaviour the sanitizer build stops on).
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    return path;
}

// Where the loads of these tests report their status texts.
inline LoadProgress testProgress;
inline std::unique_ptr<Level> newLevel() {
    auto level = std::make_unique<Level>();
    level->progress = &testProgress;
    return level;
}

// Writes `bytes` under `name` and runs the format check and driver on it.
inline LoadOutcome loadNamed(Level &level, const std::string &name, const std::vector<uint8_t> &bytes) {
    std::string path = writeTemp(name, bytes);
    return runFormatCheck(level, ByteString(path.c_str()));
}

inline LoadOutcome loadFormat(Level &level, const levelgen::LevelDesc &desc, levelgen::Format format,
                              const levelgen::Breakage &breakage = {}, const std::string &stem = "level") {
    return loadNamed(level, stem + levelgen::extensionFor(format),
                     levelgen::writeLevel(desc, format, breakage));
}

// True when every table of the level is empty and it is not marked ready.
inline bool levelIsEmpty(const Level &level) {
    return level.levelReady.load() == 0 && level.rooms.count() == 0 && level.roomsTRC.count() == 0 &&
           level.items.count() == 0 && level.meshes.count() == 0 && level.meshData.count() == 0 &&
           level.meshPointers.count() == 0 && level.textureRects.count() == 0 &&
           level.texturePages.count() == 0 && level.movables.count() == 0 && level.animations.count() == 0 &&
           level.frames.count() == 0 && level.floorData.count() == 0 && level.keyframeOffsets.count() == 0 &&
           level.spriteTextures.count() == 0 && level.meshLinks.count() == 0 &&
           level.texturePages8.count() == 0 && level.texturePages16.count() == 0;
}

inline int32_t roomCount(const Level &level) { return level.rooms.count() + level.roomsTRC.count(); }

} // namespace loadtest
