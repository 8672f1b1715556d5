// --info and --dump: the format check and load driver run on this thread without a window, and
// the loaded model is printed as one JSON object for scripts.
#include "app/cli/info_command.h"

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "level/level.h"
#include "level/load_driver.h"

namespace {

using Json = nlohmann::ordered_json;

// Floats carry 9 significant digits: enough to give back every f32 exactly, and no digits of
// the double they are widened to.
double f9(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return std::strtod(text, nullptr);
}

Json vec3(const Vec4 &v) { return Json::array({f9(v.x), f9(v.y), f9(v.z)}); }

Json counts(const Level &level) {
    return Json{{"rooms", level.rooms.count()},
                {"roomsTRC", level.roomsTRC.count()},
                {"items", level.items.count()},
                {"meshes", level.meshes.count()},
                {"textureRects", level.textureRects.count()},
                {"texturePages", level.texturePageCount},
                {"movables", level.movables.count()},
                {"animations", level.animations.count()},
                {"spriteTextures", level.spriteTextures.count()},
                {"spriteSequences", level.spriteSequences.count()},
                {"meshLinks", level.meshLinks.count()},
                {"stateChanges", level.stateChanges.count()},
                {"animDispatches", level.animDispatches.count()},
                {"animCommands", level.animCommands.count()},
                {"frames", level.frames.count()},
                {"meshTrees", level.meshTrees.count()},
                {"floorData", level.floorData.count()},
                {"meshPointers", level.meshPointers.count()},
                {"keyframeOffsets", level.keyframeOffsets.count()},
                {"animatedTextureWords", level.animatedTextureCount}};
}

Json statics(const DynArray<RoomStatic> &list) {
    Json out = Json::array();
    for (const RoomStatic &st : list)
        out.push_back(Json{{"x", st.x},
                           {"y", st.y},
                           {"z", st.z},
                           {"rotation", st.rotation},
                           {"meshId", st.meshId},
                           {"meshIndex", st.meshIndex}});
    return out;
}

Json rooms(const Level &level) {
    Json out = Json::array();
    for (const Room &room : level.rooms)
        out.push_back(Json{{"x", room.x},
                           {"z", room.z},
                           {"numX", room.numX},
                           {"numZ", room.numZ},
                           {"vertices", room.geometry.vertices.count()},
                           {"faces", room.geometry.faces.count()},
                           {"sprites", room.geometry.sprites.count()},
                           {"portals", room.portals.count()},
                           {"lights", room.lights.count()},
                           {"alternateRoom", room.alternateRoom},
                           {"flags", room.flags},
                           {"isAlternate", room.isAlternate},
                           {"boundsMin", vec3(room.boundsMin)},
                           {"boundsMax", vec3(room.boundsMax)},
                           {"statics", statics(room.statics)}});
    return out;
}

Json roomsTRC(const Level &level) {
    Json out = Json::array();
    for (const RoomTRC &room : level.roomsTRC) {
        int64_t vertices = 0, faces = 0;
        for (const RoomLayer &layer : room.layers) {
            vertices += layer.vertices.count();
            faces += layer.faces.count();
        }
        out.push_back(Json{{"x", f9(room.roomX)},
                           {"z", f9(room.roomZ)},
                           {"numX", room.numX},
                           {"numZ", room.numZ},
                           {"layers", room.layers.count()},
                           {"vertices", vertices},
                           {"faces", faces},
                           {"statics", statics(room.statics)},
                           {"boundsMin", vec3(room.boundsMin)},
                           {"boundsMax", vec3(room.boundsMax)}});
    }
    return out;
}

Json meshes(const Level &level) {
    Json out = Json::array();
    for (const Mesh &mesh : level.meshes)
        out.push_back(Json{{"vertices", mesh.vertices.count()},
                           {"normals", mesh.normals.count()},
                           {"lights", mesh.lights.count()},
                           {"texturedFaces", mesh.texturedFaces.count()},
                           {"colouredFaces", mesh.colouredFaces.count()},
                           {"hasEffects", mesh.hasEffects},
                           {"boundsMin", vec3(mesh.boundsMin)},
                           {"boundsMax", vec3(mesh.boundsMax)}});
    return out;
}

Json movables(const Level &level) {
    Json out = Json::array();
    for (const Movable &m : level.movables)
        out.push_back(Json{{"objectId", m.objectId},
                           {"meshCount", m.meshCount},
                           {"startingMesh", m.startingMesh},
                           {"meshTreeIndex", m.meshTreeIndex},
                           {"frameOffset", m.frameOffset},
                           {"animation", m.animation},
                           {"animationCount", m.animationCount},
                           {"itemIndex", (int32_t)m.itemIndex}}); // -1: no item of this type
    return out;
}

Json animations(const Level &level) {
    Json out = Json::array();
    for (const Animation &a : level.animations)
        out.push_back(Json{{"frameOffset", a.frameOffset},
                           {"frameRate", a.frameRate},
                           {"frameSize", a.frameSize},
                           {"stateId", a.stateId},
                           {"speed", a.speed},
                           {"acceleration", f9(a.acceleration)},
                           {"frameStart", a.frameStart},
                           {"frameEnd", a.frameEnd},
                           {"nextAnimation", a.nextAnimation},
                           {"nextFrame", a.nextFrame},
                           {"stateChangeCount", a.stateChangeCount},
                           {"stateChangeIndex", a.stateChangeIndex},
                           {"commandCount", a.commandCount},
                           {"commandIndex", a.commandIndex},
                           {"firstKeyframeSlot", a.firstKeyframeSlot}});
    return out;
}

Json items(const Level &level) {
    Json out = Json::array();
    for (const Item &item : level.items)
        out.push_back(Json{{"typeId", item.typeId},
                           {"room", item.room},
                           {"x", item.x},
                           {"y", item.y},
                           {"z", item.z},
                           {"angle", item.angle},
                           {"intensity1", item.intensity1},
                           {"intensity2", item.intensity2},
                           {"flags", item.flags},
                           {"movableIndex", item.movableIndex},
                           {"spriteSequenceIndex", item.spriteSequenceIndex},
                           {"currentAnimation", item.currentAnimation},
                           {"currentFrame", item.currentFrame}});
    return out;
}

Json textureRects(const Level &level) {
    Json out = Json::array();
    for (const TextureRect &rect : level.textureRects) {
        Json corners = Json::array();
        for (const TextureCorner &c : rect.corners)
            corners.push_back(Json::array({f9(c.u), f9(c.v)}));
        out.push_back(Json{{"attribute", rect.attribute},
                           {"tile", rect.tile},
                           {"animated", rect.animated},
                           {"corners", corners}});
    }
    return out;
}

Json texturePages(const Level &level) {
    Json out = Json::array();
    for (const Image &page : level.texturePages) {
        uLong crc = crc32(0L, Z_NULL, 0);
        if (page.pixels.count() > 0) crc = crc32(crc, page.pixels.data(), (uInt)page.pixels.count());
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08lx", (unsigned long)crc);
        out.push_back(Json{{"crc32", hex}});
    }
    return out;
}

Json spriteTextures(const Level &level) {
    Json out = Json::array();
    for (const SpriteTexture &t : level.spriteTextures)
        out.push_back(Json{{"tile", t.tile},
                           {"x", t.x},
                           {"y", t.y},
                           {"width", t.width},
                           {"height", t.height},
                           {"left", t.left},
                           {"top", t.top},
                           {"right", t.right},
                           {"bottom", t.bottom}});
    return out;
}

Json spriteSequences(const Level &level) {
    Json out = Json::array();
    for (const SpriteSequence &q : level.spriteSequences)
        out.push_back(Json{{"objectId", q.objectId},
                           {"negativeLength", q.negativeLength},
                           {"firstTexture", q.firstTexture}});
    return out;
}

Json meshLinks(const Level &level) {
    Json out = Json::array();
    for (const MeshLink &link : level.meshLinks)
        out.push_back(Json{{"id", link.id}, {"meshIndex", link.meshIndex}, {"flags", link.flags}});
    return out;
}

} // namespace

int runInfoCommand(const char *levelPath, bool dump) {
    if (!levelPath) return 2;
    // Not a member of the one global Level: the command runs without a window, and the Level is
    // too big for the stack.
    std::unique_ptr<Level> level = std::make_unique<Level>();
    auto started = std::chrono::steady_clock::now();
    LoadOutcome outcome = runFormatCheck(*level, ByteString(levelPath));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!outcome.loaded) {
        const char *message = outcome.message ? outcome.message : kUnknownFileType;
        // "Cannot open PATH: REASON" names the path itself.
        if (std::strncmp(message, "Cannot open ", 12) == 0)
            std::fprintf(stderr, "vantolex: %s\n", message);
        else
            std::fprintf(stderr, "vantolex: %s: %s\n", levelPath, message);
        return 1;
    }

    Json out{{"file", levelPath},
             {"generation", level->generation},
             {"version", level->version},
             {"loadSeconds", seconds},
             {"counts", counts(*level)}};
    if (dump) {
        out["rooms"] = rooms(*level);
        out["roomsTRC"] = roomsTRC(*level);
        out["meshes"] = meshes(*level);
        out["movables"] = movables(*level);
        out["animations"] = animations(*level);
        out["items"] = items(*level);
        out["textureRects"] = textureRects(*level);
        out["texturePages"] = texturePages(*level);
        out["spriteTextures"] = spriteTextures(*level);
        out["spriteSequences"] = spriteSequences(*level);
        out["meshLinks"] = meshLinks(*level);
    }
    // Invalid UTF-8 in a path must not abort the dump: such bytes are replaced.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    std::cout.flush();
    return 0;
}
