// glTF 2.0 export: the level as the view shows it, or one movable with all its animations, built
// as a tinygltf model and written as one GLB file. Reads the level's tables only; no GL.
#pragma once

#include <cstdint>
#include <string>

#include "base/vec4.h"

namespace tinygltf {
class Model;
}
struct EditState;
struct Level;
struct ViewState;

// Level units to glTF metres: a sector (1024 units) is 2 m, so the character stands about 1.5 m
// and a click (256 units) is half a metre.
constexpr double kGltfMetresPerUnit = 1.0 / 512.0;
// The viewer plays a keyframe for frame rate + 1 ticks, 30 ticks a second.
constexpr double kGltfTicksPerSecond = 30.0;

// A level position in glTF's frame: y up and z toward the viewer, turned half a turn about x
// (a rotation, not a mirror, so what faces the camera here faces it there too), in metres.
void gltfPosition(double x, double y, double z, double out[3]);
// The same half turn applied to a rotation given as a unit quaternion (w, x, y, z) of the
// level's frame; the result in glTF's order (x, y, z, w).
void gltfRotation(const double levelQuaternion[4], double out[4]);

struct GltfExportStats {
    int32_t skipped = 0; // faces, meshes, keyframes or animations left out for broken references
    int32_t nodes = 0, meshes = 0, animations = 0;
};

// The level as the view shows it: flip-map choice and edits as the tables hold them, the
// view's item, static and translucent-face switches honoured. The tables must be held.
void buildLevelModel(const Level &level, const ViewState &view, tinygltf::Model &model,
                     GltfExportStats &stats);
// Movable `movableIndex`'s mesh tree at its first keyframe, with every animation of the movable.
// False when there is no such movable.
bool buildObjectModel(const Level &level, int32_t movableIndex, tinygltf::Model &model,
                      GltfExportStats &stats);

// Writes the GLB bytes of `model` to `out` by the one copy of tinygltf's writer (in
// gltf_export.cpp, built with the options that its image hooks depend on). False when tinygltf
// refuses the model; a failed write shows in the stream's state.
bool serialiseGlb(const tinygltf::Model &model, std::ostream &out);
// Writes `model` as GLB at `path`, whole or not at all (replaceFileWith). False with a reason in
// `error`.
bool writeGlb(const tinygltf::Model &model, const std::string &path, std::string &error);

// The movable an export of an item shows: its own, or from the third generation on the
// character's skin when its own is the placeholder movable 0; -1 when it has none.
int32_t exportedMovableOfItem(const Level &level, int32_t itemIndex);
// The first movable with object id `objectId`, else -1.
int32_t movableByObjectId(const Level &level, int64_t objectId);

// The movable of the edit selection: the selected item's, the movable card being placed, or,
// while `editing`, the movables list's middle card; -1 when none.
int32_t selectedMovable(const Level &level, const EditState &edit, bool editing);

// The shell's two exports. Each writes "<stem>_NNNN.glb" (first free number) into the working
// directory and returns the status text: where the file went, or why not.
std::string exportShownLevel(Level &level, const ViewState &view, const std::string &levelTitle);
std::string exportSelectedObject(Level &level, const EditState &edit, bool editing,
                                 const std::string &levelTitle);
