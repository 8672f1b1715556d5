// --info and --dump: the format check and load driver run on this thread without a window, and
// the loaded model is printed as one JSON object for scripts, written as it goes.
#include "app/cli/info_command.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "app/cli/json_writer.h"
#include "level/level.h"
#include "level/load_driver.h"

namespace {

// Floats carry 9 significant digits: enough to give back every f32 exactly, and no digits of
// the double they are widened to.
double f9(float value) {
    // 0.1f widened to double would print as 0.10000000149011612. Nine digits give the text
    // 0.100000001, and the double read back from it prints just like that. Infinities and NaN
    // survive the round trip as such, and JsonWriter writes them as null.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return std::strtod(text, nullptr);
}

// Writes three numbers as an array under name; the fourth component, w, is left out. Like the
// other helpers here it writes a member, so it must be called while an object is open.
void vec3(JsonWriter &json, const char *name, const Vec4 &v) {
    json.key(name);
    json.beginArray();
    json.value(f9(v.x));
    json.value(f9(v.y));
    json.value(f9(v.z));
    json.endArray();
}

// An array of one object per element of `list`, whose members `members` writes.
template <typename List, typename Members>
void objects(JsonWriter &json, const char *name, const List &list, Members members) {
    // The key has to come directly before the array, because JsonWriter treats the next value as
    // the one that belongs to it. An empty list still gives the member, as [], so scripts find the
    // same names for every level.
    json.key(name);
    json.beginArray();
    for (const auto &element : list) {
        json.beginObject();
        // The callback runs between the object's braces, so it may only write members: fields, or
        // a key followed by a value. It may nest another call of this function, as the rooms do
        // for their statics.
        members(element);
        json.endObject();
    }
    json.endArray();
}

// The names and their order come from infoCounts, so a count added there shows up here without
// further work.
void counts(JsonWriter &json, const Level &level) {
    json.key("counts");
    json.beginObject();
    for (const LevelCount &count : infoCounts(level))
        json.field(count.name, count.value);
    json.endObject();
}

// Shared by both kinds of room. It is called inside a room's object, so the list becomes a member
// of that room and not of the document.
void statics(JsonWriter &json, const DynArray<RoomStatic> &list) {
    objects(json, "statics", list, [&](const RoomStatic &st) {
        json.field("x", st.x);
        json.field("y", st.y);
        json.field("z", st.z);
        json.field("rotation", st.rotation);
        json.field("meshId", st.meshId);
        json.field("meshIndex", st.meshIndex);
    });
}

// Geometry, portals and lights are given as counts only; the statics are the one list of a room
// that is written out element by element.
void rooms(JsonWriter &json, const Level &level) {
    objects(json, "rooms", level.rooms, [&](const Room &room) {
        json.field("x", room.x);
        json.field("z", room.z);
        json.field("numX", room.numX);
        json.field("numZ", room.numZ);
        json.field("vertices", room.geometry.vertices.count());
        json.field("faces", room.geometry.faces.count());
        json.field("sprites", room.geometry.sprites.count());
        json.field("portals", room.portals.count());
        json.field("lights", room.lights.count());
        json.field("alternateRoom", room.alternateRoom);
        json.field("flags", room.flags);
        json.field("isAlternate", room.isAlternate);
        vec3(json, "boundsMin", room.boundsMin);
        vec3(json, "boundsMax", room.boundsMax);
        statics(json, room.statics);
    });
}

// Written as a list of its own beside rooms, with the same member names where both have them. A
// script that wants every room has to read both lists.
void roomsTRC(JsonWriter &json, const Level &level) {
    objects(json, "roomsTRC", level.roomsTRC, [&](const RoomTRC &room) {
        // Vertices and faces are stored per layer, so the room's figures are sums: layers of 100
        // and 50 vertices print 150. The sums start at 0, which is what a room without layers
        // shows.
        int64_t vertices = 0, faces = 0;
        for (const RoomLayer &layer : room.layers) {
            vertices += layer.vertices.count();
            faces += layer.faces.count();
        }
        json.field("x", f9(room.roomX));
        json.field("z", f9(room.roomZ));
        json.field("numX", room.numX);
        json.field("numZ", room.numZ);
        json.field("layers", room.layers.count());
        json.field("vertices", vertices);
        json.field("faces", faces);
        statics(json, room.statics);
        vec3(json, "boundsMin", room.boundsMin);
        vec3(json, "boundsMax", room.boundsMax);
    });
}

// One object per mesh in the order of the level's array, so an element's position in the output is
// its index there. The contents are reduced to counts and bounds.
void meshes(JsonWriter &json, const Level &level) {
    objects(json, "meshes", level.meshes, [&](const Mesh &mesh) {
        json.field("vertices", mesh.vertices.count());
        json.field("normals", mesh.normals.count());
        json.field("lights", mesh.lights.count());
        json.field("texturedFaces", mesh.texturedFaces.count());
        json.field("colouredFaces", mesh.colouredFaces.count());
        json.field("hasEffects", mesh.hasEffects);
        vec3(json, "boundsMin", mesh.boundsMin);
        vec3(json, "boundsMax", mesh.boundsMax);
    });
}

// The indices and offsets are printed as the model holds them, not resolved into what they refer
// to.
void movables(JsonWriter &json, const Level &level) {
    objects(json, "movables", level.movables, [&](const Movable &m) {
        json.field("objectId", m.objectId);
        json.field("meshCount", m.meshCount);
        json.field("startingMesh", m.startingMesh);
        json.field("meshTreeIndex", m.meshTreeIndex);
        json.field("frameOffset", m.frameOffset);
        json.field("animation", m.animation);
        json.field("animationCount", m.animationCount);
        json.field("itemIndex", (int32_t)m.itemIndex); // -1: no item of this type
    });
}

// The acceleration is the one field here that goes through f9; the others are handed to the writer
// as they are.
void animations(JsonWriter &json, const Level &level) {
    objects(json, "animations", level.animations, [&](const Animation &a) {
        json.field("frameOffset", a.frameOffset);
        json.field("frameRate", a.frameRate);
        json.field("frameSize", a.frameSize);
        json.field("stateId", a.stateId);
        json.field("speed", a.speed);
        json.field("acceleration", f9(a.acceleration));
        json.field("frameStart", a.frameStart);
        json.field("frameEnd", a.frameEnd);
        json.field("nextAnimation", a.nextAnimation);
        json.field("nextFrame", a.nextFrame);
        json.field("stateChangeCount", a.stateChangeCount);
        json.field("stateChangeIndex", a.stateChangeIndex);
        json.field("commandCount", a.commandCount);
        json.field("commandIndex", a.commandIndex);
        json.field("firstKeyframeSlot", a.firstKeyframeSlot);
    });
}

// Each item is written with the values it has right after loading, including its current animation
// and frame, since nothing runs between the load and the dump.
void items(JsonWriter &json, const Level &level) {
    objects(json, "items", level.items, [&](const Item &item) {
        json.field("typeId", item.typeId);
        json.field("room", item.room);
        json.field("x", item.x);
        json.field("y", item.y);
        json.field("z", item.z);
        json.field("angle", item.angle);
        json.field("intensity1", item.intensity1);
        json.field("intensity2", item.intensity2);
        json.field("flags", item.flags);
        json.field("movableIndex", item.movableIndex);
        json.field("spriteSequenceIndex", item.spriteSequenceIndex);
        json.field("currentAnimation", item.currentAnimation);
        json.field("currentFrame", item.currentFrame);
    });
}

// The corners become an array of [u, v] pairs in stored order, which gives each rectangle two
// levels of arrays inside its object.
void textureRects(JsonWriter &json, const Level &level) {
    objects(json, "textureRects", level.textureRects, [&](const TextureRect &rect) {
        json.field("attribute", rect.attribute);
        json.field("tile", rect.tile);
        json.field("animated", rect.animated);
        json.key("corners");
        // Written by hand instead of through objects(), because the elements are bare arrays
        // without member names.
        json.beginArray();
        for (const TextureCorner &c : rect.corners) {
            json.beginArray();
            json.value(f9(c.u));
            json.value(f9(c.v));
            json.endArray();
        }
        json.endArray();
    });
}

// Gives a checksum of each page in place of its pixels, so two dumps can be compared for changed
// textures without the output growing by the size of the images.
void texturePages(JsonWriter &json, const Level &level) {
    objects(json, "texturePages", level.texturePages, [&](const Image &page) {
        // This call with a null buffer returns zlib's starting value, which is 0. A page without
        // pixels skips the next call and prints 00000000.
        uLong crc = crc32(0L, Z_NULL, 0);
        if (page.pixels.count() > 0) crc = crc32(crc, page.pixels.data(), (uInt)page.pixels.count());
        char hex[16];
        // Padded to eight digits, so a checksum of 0x1a2b prints as 00001a2b. It goes out as a
        // string, not as a JSON number.
        std::snprintf(hex, sizeof hex, "%08lx", (unsigned long)crc);
        json.field("crc32", hex);
    });
}

// The fields are copied out unchanged, one object per sprite texture, in array order.
void spriteTextures(JsonWriter &json, const Level &level) {
    objects(json, "spriteTextures", level.spriteTextures, [&](const SpriteTexture &t) {
        json.field("tile", t.tile);
        json.field("x", t.x);
        json.field("y", t.y);
        json.field("width", t.width);
        json.field("height", t.height);
        json.field("left", t.left);
        json.field("top", t.top);
        json.field("right", t.right);
        json.field("bottom", t.bottom);
    });
}

// negativeLength is printed with the sign it has in the model; a reader of the dump has to deal
// with that sign itself.
void spriteSequences(JsonWriter &json, const Level &level) {
    objects(json, "spriteSequences", level.spriteSequences, [&](const SpriteSequence &q) {
        json.field("objectId", q.objectId);
        json.field("negativeLength", q.negativeLength);
        json.field("firstTexture", q.firstTexture);
    });
}

// The last of the lists that --dump adds. It shows the links as stored and does not check
// meshIndex against the meshes.
void meshLinks(JsonWriter &json, const Level &level) {
    objects(json, "meshLinks", level.meshLinks, [&](const MeshLink &link) {
        json.field("id", link.id);
        json.field("meshIndex", link.meshIndex);
        json.field("flags", link.flags);
    });
}

} // namespace

std::vector<LevelCount> infoCounts(const Level &level) {
    // The names are a shared interface: --info prints them as JSON keys, and the gallery looks
    // several up by spelling. They are string literals, so the returned list stays usable after
    // the level is gone. texturePages and animatedTextureWords come from counters kept in the
    // level, not from the length of an array, unlike the rest.
    return {
        {"rooms", level.rooms.count()},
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
        {"animatedTextureWords", level.animatedTextureCount},
    };
}

std::unique_ptr<Level> loadLevelForCommand(const char *levelPath) {
    // The caller owns the result. When the load fails, the pointer goes out of scope here and
    // takes whatever was filled in so far with it, so no caller sees a partly loaded level.
    std::unique_ptr<Level> level = std::make_unique<Level>(); // too big for the stack
    LoadOutcome outcome = runFormatCheck(*level, ByteString(levelPath));
    if (outcome.loaded) return level;
    // A failed outcome may come without a message; the text for an unknown file type stands in for
    // it.
    const char *message = outcome.message ? outcome.message : kUnknownFileType;
    // "Cannot open PATH: REASON" names the path itself.
    if (std::strncmp(message, "Cannot open ", 12) == 0)
        std::fprintf(stderr, "vantolex: %s\n", message);
    else
        std::fprintf(stderr, "vantolex: %s: %s\n", levelPath, message);
    return nullptr;
}

int runInfoCommand(const char *levelPath, bool dump) {
    // Without a path nothing is printed here; the 2 is the only sign of the bad call.
    if (!levelPath) return 2;
    // A steady clock is not moved by changes to the system time, so the difference cannot come out
    // negative. The span covers making the Level as well as loading it.
    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Level> level = loadLevelForCommand(levelPath);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Leaves before the writer exists, so a failed load puts nothing on stdout and a script does
    // not get half an object.
    if (!level) return 1;

    JsonWriter json(std::cout);
    json.beginObject();
    json.field("file", levelPath);
    json.field("generation", level->generation);
    json.field("version", level->version);
    // This value differs from run to run, so two dumps of the same file are not identical text;
    // leave it out when comparing them.
    json.field("loadSeconds", seconds);
    counts(json, *level);
    // Everything above is common to both commands. The dump adds its lists to the same object, so
    // the output of --info is a subset of that of --dump.
    if (dump) {
        rooms(json, *level);
        roomsTRC(json, *level);
        meshes(json, *level);
        movables(json, *level);
        animations(json, *level);
        items(json, *level);
        textureRects(json, *level);
        texturePages(json, *level);
        spriteTextures(json, *level);
        spriteSequences(json, *level);
        meshLinks(json, *level);
    }
    // Closes the object opened at the start; each helper has closed what it opened, so this is the
    // last bracket. The writer adds no newline after it, hence the one below.
    json.endObject();
    std::cout << "\n";
    std::cout.flush();
    return 0;
}
