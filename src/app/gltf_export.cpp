// The glTF models of the shown level and of one animated movable, and the one copy of tinygltf's
// implementation. Every index the level's tables hold is checked here as the renderer checks
// it; what is broken is left out and counted.
#include "app/gltf_export.h"

#include "capture/png.h"
#include "level/level.h"
#include "render/batch_records.h"
#include "render/meshes.h"
#include "render/object_type_names.h"
#include "render/room_geometry.h"
#include "render/view_state.h"
#include "sim/animation.h"
#include "sim/flip_map.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <numeric>
#include <ostream>
#include <system_error>
#include <vector>

void gltfPosition(double x, double y, double z, double out[3]) {
    out[0] = x * kGltfMetresPerUnit;
    out[1] = -y * kGltfMetresPerUnit;
    out[2] = -z * kGltfMetresPerUnit;
}

void gltfRotation(const double q[4], double out[4]) {
    // The half turn about x keeps the x part of the axis and negates the y and z parts.
    out[0] = q[1], out[1] = -q[2], out[2] = -q[3], out[3] = q[0];
}

namespace {
constexpr int32_t kPageTexels = 256;
constexpr int32_t kPageBytes = kPageTexels * kPageTexels * 4;
constexpr int32_t kAtlasColumns = 16, kAtlasRows = 8; // the renderer's atlas grid
constexpr uint16_t kDoubleSided = 0x8000;
constexpr int32_t kTreeStackLimit = 64; // deeper pushes of a bad mesh tree are not followed
// Bounds that a file cannot talk the export past (the largest real levels need a tenth): nodes
// (about a kilobyte each until written), animation samples (one per node and keyframe: zero-size
// keyframes could otherwise repeat for ever), and differently lit copies of one mesh.
constexpr size_t kNodeBudget = 1 << 15;
constexpr size_t kSampleBudget = 1 << 21;
constexpr int kVariantsPerMesh = 16;

// ---- rotations --------------------------------------------------------------------------------

struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
};

Quat multiply(const Quat &a, const Quat &b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat axisAngle(double degrees, int axis) {
    const double half = degrees * M_PI / 360.0;
    Quat q{std::cos(half), 0, 0, 0};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

// The renderer turns about y, then x, then z (glRotatef in that order).
Quat meshRotation(const MeshRotation &r) {
    Quat q;
    if (r.useY) q = multiply(q, axisAngle(r.y, 1));
    if (r.useX) q = multiply(q, axisAngle(r.x, 0));
    if (r.useZ) q = multiply(q, axisAngle(r.z, 2));
    return q;
}

std::array<double, 4> toGltfQuaternion(const Quat &q) {
    const double in[4] = {q.w, q.x, q.y, q.z};
    double out[4];
    gltfRotation(in, out);
    const double n = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
    return {out[0] / n, out[1] / n, out[2] / n, out[3] / n};
}

std::vector<double> toGltfRotation(const Quat &q) {
    const std::array<double, 4> out = toGltfQuaternion(q);
    return {out.begin(), out.end()};
}

std::vector<double> toGltfTranslation(double x, double y, double z) {
    double out[3];
    gltfPosition(x, y, z, out);
    return {out[0], out[1], out[2]};
}

// ---- posing a movable -------------------------------------------------------------------------

struct PosedMesh {
    int32_t meshIndex = -1;
    int32_t parent = -1; // index into the pose; -1: the movable's own node
    double offset[3] = {};
    Quat rotation;
};

// The first word of keyframe `frame` of `animation` (-1: the movable's first keyframe), as the
// renderer finds it.
int64_t keyframeStart(const Level &level, const Movable &m, int32_t animation, int32_t frame) {
    if (animation == -1 || !level.animations.inRange(animation)) return m.frameOffset / 2;
    const Animation &a = level.animations[animation];
    const int64_t size = level.generation == 1 ? m.meshCount * 2 + 10 : a.frameSize;
    return a.frameOffset / 2 + (static_cast<int64_t>(frame) - a.frameStart) * size;
}

int32_t treeWord(const Level &level, uint64_t index) {
    return level.meshTrees[static_cast<int32_t>(index % static_cast<uint64_t>(level.meshTrees.count()))];
}

// The movable's meshes at one keyframe along its mesh tree; empty when the keyframe lies outside
// the frames. A keyframe cut off early poses the meshes it reaches, as the renderer draws them.
void poseMovable(const Level &level, int32_t movableIndex, int32_t animation, int32_t frame,
                 std::vector<PosedMesh> &pose) {
    pose.clear();
    if (!level.movables.inRange(movableIndex)) return;
    const Movable &m = level.movables[movableIndex];
    const int64_t f = keyframeStart(level, m, animation, frame);
    const int64_t rotationStart = f + (level.generation == 1 ? 10 : 9);
    if (f < 0 || rotationStart > level.frames.count()) return;
    double offset[3] = {static_cast<double>(level.frames[static_cast<int32_t>(f + 6)]),
                        static_cast<double>(level.frames[static_cast<int32_t>(f + 7)]),
                        static_cast<double>(level.frames[static_cast<int32_t>(f + 8)])};
    int32_t n = m.meshCount;
    if (m.startingMesh + n >= level.meshes.count()) n = level.meshes.count() - m.startingMesh;
    int64_t cursor = rotationStart;
    std::vector<int32_t> stack;
    int32_t flags = 0, current = -1;
    uint64_t k = m.meshTreeIndex;
    for (int32_t i = 0; i < n; ++i) {
        if ((flags & 1) && !stack.empty()) current = stack.back(), stack.pop_back();
        if ((flags & 2) && stack.size() < kTreeStackLimit) stack.push_back(current);
        MeshRotation r;
        if (!readMeshRotation(level, cursor, r)) break;
        PosedMesh p;
        p.meshIndex = m.startingMesh + i;
        p.parent = current;
        std::copy(offset, offset + 3, p.offset);
        p.rotation = meshRotation(r);
        current = static_cast<int32_t>(pose.size());
        pose.push_back(p);
        flags = 0, offset[0] = offset[1] = offset[2] = 0;
        if (level.meshTrees.count() == 0) continue;
        flags = treeWord(level, k);
        for (int c = 0; c < 3; ++c)
            offset[c] = static_cast<int16_t>(treeWord(level, k + 1 + c));
        k += 4;
    }
}

std::vector<PosedMesh> poseMovable(const Level &level, int32_t movableIndex, int32_t animation,
                                   int32_t frame) {
    std::vector<PosedMesh> pose;
    poseMovable(level, movableIndex, animation, frame, pose);
    return pose;
}

// ---- geometry ---------------------------------------------------------------------------------

enum Blend { kOpaque, kTranslucent, kAdditive, kColoured, kBlendCount };

struct Part {
    std::vector<float> positions, uvs, colours;
    std::vector<uint32_t> indices;
};

struct MeshData {
    Part parts[kBlendCount][2]; // by blend, then single- or double-sided
};

float unit(float c) { return std::clamp(c, 0.0f, 1.0f); }

// Our vertex light multiplies the texel as it is shown; glTF multiplies in linear light, so the
// light goes in decoded as the texels are (sRGB), and the product is shown as ours is.
float linear(float c) {
    c = unit(c);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// One face: its corners in level units and atlas coordinates; triangles (A, B, C) and
// (C, D, A) as the renderer draws them, wound the other way since glTF's front faces are
// counter-clockwise where ours are clockwise.
template <typename Corner> void addFace(Part &part, int corners, Corner corner) {
    const uint32_t base = static_cast<uint32_t>(part.positions.size() / 3);
    for (int c = 0; c < corners; ++c) {
        float xyz[3], uv[2];
        Vec4 colour;
        corner(c, xyz, uv, colour);
        double p[3];
        gltfPosition(xyz[0], xyz[1], xyz[2], p);
        part.positions.insert(part.positions.end(), {float(p[0]), float(p[1]), float(p[2])});
        part.uvs.insert(part.uvs.end(), {uv[0], uv[1]});
        part.colours.insert(part.colours.end(), {linear(colour.x), linear(colour.y), linear(colour.z)});
    }
    part.indices.insert(part.indices.end(), {base, base + 2, base + 1});
    if (corners == 4) part.indices.insert(part.indices.end(), {base + 2, base, base + 3});
}

struct Builder {
    tinygltf::Model &model;
    GltfExportStats &stats;
    double uScale = 1, vScale = 1; // atlas coordinates to the exported picture's
    bool hasTexture = false;
    std::future<std::vector<unsigned char>> atlasPng; // compressing while the geometry is built
    std::map<int, int> materials;
    std::map<std::pair<int32_t, uint32_t>, int> meshes; // (mesh index, colour key) to glTF mesh
    std::map<int32_t, int> meshVariants;                // glTF meshes made of each mesh so far
    std::map<int32_t, int> firstVariant;                // the first of them, for lights past the bound
    size_t samples = 0;                                 // animation samples so far

    int view(const void *data, size_t bytes, int target) {
        std::vector<unsigned char> &bin = model.buffers[0].data;
        const size_t at = (bin.size() + 3) & ~size_t{3};
        bin.resize(at + bytes);
        std::memcpy(bin.data() + at, data, bytes);
        tinygltf::BufferView v;
        v.buffer = 0, v.byteOffset = at, v.byteLength = bytes, v.target = target;
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size() - 1);
    }

    int accessor(int bufferView, int componentType, size_t count, int type, std::vector<double> min = {},
                 std::vector<double> max = {}) {
        tinygltf::Accessor a;
        a.bufferView = bufferView, a.componentType = componentType, a.count = count, a.type = type;
        a.minValues = std::move(min), a.maxValues = std::move(max);
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    int floats(const std::vector<float> &values, int type, int components, int target, bool bounds) {
        std::vector<double> lo, hi;
        if (bounds) {
            lo.assign(values.begin(), values.begin() + components), hi = lo;
            for (size_t i = 0; i < values.size(); ++i) {
                double &low = lo[i % components], &high = hi[i % components];
                low = std::min<double>(low, values[i]), high = std::max<double>(high, values[i]);
            }
        }
        const int v = view(values.data(), values.size() * sizeof(float), target);
        return accessor(v, TINYGLTF_COMPONENT_TYPE_FLOAT, values.size() / components, type, lo, hi);
    }

    int indices(const std::vector<uint32_t> &values, uint32_t vertexCount) {
        if (vertexCount <= 0xFFFF) {
            std::vector<uint16_t> narrow(values.begin(), values.end());
            const int v = view(narrow.data(), narrow.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            return accessor(v, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, narrow.size(), TINYGLTF_TYPE_SCALAR);
        }
        const int v = view(values.data(), values.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        return accessor(v, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, values.size(), TINYGLTF_TYPE_SCALAR);
    }

    bool textured(int blend) const { return hasTexture && blend != kColoured; }

    int material(int blend, bool doubleSided) {
        const int key = blend * 2 + (doubleSided ? 1 : 0);
        auto found = materials.find(key);
        if (found != materials.end()) return found->second;
        static const char *const kNames[kBlendCount] = {"opaque", "translucent", "additive", "coloured"};
        tinygltf::Material m;
        m.name = std::string(kNames[blend]) + (doubleSided ? " double-sided" : "");
        m.doubleSided = doubleSided;
        m.pbrMetallicRoughness.metallicFactor = 0;
        m.pbrMetallicRoughness.roughnessFactor = 1;
        if (textured(blend)) m.pbrMetallicRoughness.baseColorTexture.index = 0;
        if (blend == kOpaque) m.alphaMode = "MASK", m.alphaCutoff = 0.1; // the renderer's alpha test
        if (blend == kTranslucent || blend == kAdditive) m.alphaMode = "BLEND";
        // glTF has no additive blending: the faces keep their own primitives and material, which
        // says what they are for a tool that can add them.
        if (blend == kAdditive) {
            tinygltf::Value::Object extras;
            extras["blend"] = tinygltf::Value(std::string("additive"));
            m.extras = tinygltf::Value(extras);
        }
        model.materials.push_back(m);
        materials[key] = static_cast<int>(model.materials.size() - 1);
        return materials[key];
    }

    // A glTF mesh of every non-empty part; -1 when nothing is left to show.
    int mesh(MeshData &data, const std::string &name) {
        tinygltf::Mesh out;
        out.name = name;
        for (int blend = 0; blend < kBlendCount; ++blend)
            for (int sided = 0; sided < 2; ++sided) {
                Part &part = data.parts[blend][sided];
                if (part.indices.empty()) continue;
                for (size_t i = 0; i < part.uvs.size(); i += 2)
                    part.uvs[i] *= static_cast<float>(uScale), part.uvs[i + 1] *= static_cast<float>(vScale);
                tinygltf::Primitive p;
                p.mode = TINYGLTF_MODE_TRIANGLES;
                p.attributes["POSITION"] =
                    floats(part.positions, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
                p.attributes["COLOR_0"] =
                    floats(part.colours, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
                if (textured(blend))
                    p.attributes["TEXCOORD_0"] =
                        floats(part.uvs, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
                p.indices = indices(part.indices, static_cast<uint32_t>(part.positions.size() / 3));
                p.material = material(blend, sided == 1);
                out.primitives.push_back(p);
            }
        if (out.primitives.empty()) return -1;
        model.meshes.push_back(out);
        return static_cast<int>(model.meshes.size() - 1);
    }

    // A node under `parent` (-1: the scene); -1 when the bound on nodes is reached.
    int node(const std::string &name, int parent) {
        if (model.nodes.size() >= kNodeBudget) {
            ++stats.skipped;
            return -1;
        }
        tinygltf::Node n;
        n.name = name;
        model.nodes.push_back(n);
        const int index = static_cast<int>(model.nodes.size() - 1);
        if (parent >= 0)
            model.nodes[parent].children.push_back(index);
        else
            model.scenes[0].nodes.push_back(index);
        return index;
    }
};

// The faces of a room's geometry (or of one fifth-generation layer) in the parts the renderer
// draws them in: cached faces opaque; the rest translucent or additive, double-sided by flag.
template <typename Vertices>
void addRoomFaces(Builder &b, const Level &level, const DynArray<Face> &faces, const Vertices &vertices,
                  bool alphaFaces, MeshData &out) {
    for (const Face &face : faces) {
        const TextureRect *rect = faceTexture(level, face);
        if (!rect || !faceInRange(face, vertices)) {
            ++b.stats.skipped;
            continue;
        }
        const bool cached = isCachedFace(*rect);
        if (!cached && !alphaFaces) continue;
        Part &part = cached ? out.parts[kOpaque][0]
                            : out.parts[rect->attribute == 2 ? kAdditive : kTranslucent]
                                       [(face.texture & kDoubleSided) ? 1 : 0];
        addFace(part, face.vertexCount == 4 ? 4 : 3, [&](int c, float xyz[3], float uv[2], Vec4 &colour) {
            const auto &v = vertices[face.vertices[c]];
            xyz[0] = v.x, xyz[1] = v.y, xyz[2] = v.z;
            uv[0] = rect->corners[c].u, uv[1] = rect->corners[c].v;
            colour = v.colour;
        });
    }
}

Vec4 lightColour(uint16_t word) {
    return make((word >> 10 & 31) / 31.0f, (word >> 5 & 31) / 31.0f, (word & 31) / 31.0f, 0);
}

// Mesh `meshIndex` lit as the renderer lights it: its own vertex lights with `lightingWord`
// -1 when it has one per vertex, else `colour`. One glTF mesh per mesh and colour, so every
// instance of a static or movable mesh with the same light shares it.
int meshFor(Builder &b, const Level &level, int32_t meshIndex, Vec4 colour, int32_t lightingWord) {
    if (!level.meshes.inRange(meshIndex)) {
        ++b.stats.skipped;
        return -1;
    }
    const Mesh &mesh = level.meshes[meshIndex];
    if (mesh.vertices.count() == 5) return -1; // such meshes are never drawn
    const bool vertexLights = mesh.lights.count() == mesh.vertices.count() && lightingWord == -1;
    auto byte = [](float c) { return static_cast<uint32_t>(std::lround(unit(c) * 255)); };
    const uint32_t key =
        vertexLights ? 0xFF000000u : byte(colour.x) << 16 | byte(colour.y) << 8 | byte(colour.z);
    auto found = b.meshes.find({meshIndex, key});
    if (found != b.meshes.end()) return found->second;
    if (b.meshVariants[meshIndex] >= kVariantsPerMesh) return b.firstVariant[meshIndex];

    MeshData data;
    for (const Face &face : mesh.texturedFaces) {
        const TextureRect *rect = faceTexture(level, face);
        if (!rect || !faceInRange(face, mesh.vertices)) {
            ++b.stats.skipped;
            continue;
        }
        if (rect->animated != 0) continue; // not drawn on meshes
        const bool additive = rect->attribute == 2 || (face.effects & 1);
        Part &part = additive ? data.parts[kAdditive][1] : data.parts[kOpaque][0];
        addFace(part, face.vertexCount == 4 ? 4 : 3, [&](int c, float xyz[3], float uv[2], Vec4 &out) {
            const uint16_t v = face.vertices[c];
            xyz[0] = mesh.vertices[v].x, xyz[1] = mesh.vertices[v].y, xyz[2] = mesh.vertices[v].z;
            uv[0] = rect->corners[c].u, uv[1] = rect->corners[c].v;
            out = vertexLights ? lightColour(mesh.lights[v]) : colour;
        });
    }
    for (const Face &face : mesh.colouredFaces) {
        if (!faceInRange(face, mesh.vertices)) {
            ++b.stats.skipped;
            continue;
        }
        addFace(data.parts[kColoured][0], face.vertexCount == 4 ? 4 : 3,
                [&](int c, float xyz[3], float uv[2], Vec4 &out) {
                    const uint16_t v = face.vertices[c];
                    xyz[0] = mesh.vertices[v].x, xyz[1] = mesh.vertices[v].y, xyz[2] = mesh.vertices[v].z;
                    uv[0] = uv[1] = 0;
                    const Vec4 base = vertexLights ? lightColour(mesh.lights[v])
                                                   : level.paletteColours[face.texture & 0xFF];
                    out = make(base.x * colour.x, base.y * colour.y, base.z * colour.z);
                });
    }
    // Differently lit copies of one mesh get names of their own, so tools that list meshes by
    // name tell them apart.
    const int variant = ++b.meshVariants[meshIndex];
    const std::string name =
        "mesh " + std::to_string(meshIndex) + (variant > 1 ? " (" + std::to_string(variant) + ")" : "");
    const int index = b.mesh(data, name);
    if (variant == 1) b.firstVariant[meshIndex] = index;
    b.meshes[{meshIndex, key}] = index;
    return index;
}

// The pose's meshes as nodes under `parent`; the node of each posed mesh, in pose order.
std::vector<int> addPoseNodes(Builder &b, const Level &level, const std::vector<PosedMesh> &pose, int parent,
                              Vec4 colour, int32_t lightingWord) {
    std::vector<int> nodes;
    for (size_t i = 0; i < pose.size(); ++i) {
        const PosedMesh &p = pose[i];
        const int n = b.node("mesh " + std::to_string(p.meshIndex), p.parent >= 0 ? nodes[p.parent] : parent);
        if (n < 0) break; // a child always follows its parent, so none is left without one
        b.model.nodes[n].translation = toGltfTranslation(p.offset[0], p.offset[1], p.offset[2]);
        b.model.nodes[n].rotation = toGltfRotation(p.rotation);
        b.model.nodes[n].mesh = meshFor(b, level, p.meshIndex, colour, lightingWord);
        nodes.push_back(n);
    }
    return nodes;
}

// The atlas's pages in one picture: the grid cells in use, 16 pages a row as in the renderer,
// so a face's atlas coordinates only scale. One picture keeps a room at three primitives at
// most; a picture per page would split every room by the pages its faces use. The picture
// compresses on threads of its own while the geometry is built; finishAtlasImage stores it.
void startAtlasImage(Builder &b, const Level &level) {
    const int32_t pages = std::min(level.texturePages.count(), kAtlasColumns * kAtlasRows);
    if (pages <= 0) return;
    // Powers of two, for the tools that still want them; empty cells cost next to nothing.
    int32_t columns = 1, rows = 1;
    while (columns < std::min(pages, kAtlasColumns))
        columns *= 2;
    while (rows * kAtlasColumns < pages)
        rows *= 2;
    std::vector<const uint8_t *> cells(static_cast<size_t>(columns) * rows, nullptr);
    for (int32_t n = 0; n < pages; ++n) {
        const Image &page = level.texturePages[n];
        if (page.pixels.count() < kPageBytes)
            ++b.stats.skipped;
        else
            cells[(n / kAtlasColumns) * columns + n % kAtlasColumns] = &page.pixels[0];
    }
    auto encode = [cells = std::move(cells), columns, rows] {
        return encodePng32(columns * kPageTexels, rows * kPageTexels, [&](int32_t y, uint8_t *out) {
            const size_t texelRow = static_cast<size_t>(y % kPageTexels) * kPageTexels * 4;
            for (int32_t x = 0; x < columns; ++x, out += kPageTexels * 4) {
                const uint8_t *cell = cells[(y / kPageTexels) * columns + x];
                if (cell)
                    std::memcpy(out, cell + texelRow, kPageTexels * 4);
                else
                    std::memset(out, 0, kPageTexels * 4);
            }
        });
    };
    try {
        b.atlasPng = std::async(std::launch::async, std::move(encode));
    } catch (const std::system_error &) {
        b.atlasPng = std::async(std::launch::deferred, std::move(encode)); // no thread to be had
    }
    tinygltf::Image image;
    image.name = "atlas";
    image.mimeType = "image/png";
    b.model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    b.model.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = 0, texture.sampler = 0;
    b.model.textures.push_back(texture);
    b.hasTexture = true;
    b.uScale = static_cast<double>(kAtlasColumns) / columns;
    b.vScale = static_cast<double>(kAtlasRows) / rows;
}

void finishAtlasImage(Builder &b) {
    if (!b.atlasPng.valid()) return;
    const std::vector<unsigned char> png = b.atlasPng.get();
    if (!png.empty()) {
        b.model.images[0].bufferView = b.view(png.data(), png.size(), 0);
        return;
    }
    // Not compressed (out of memory): the faces keep their colours without the picture.
    b.model.images.clear(), b.model.samplers.clear(), b.model.textures.clear();
    for (tinygltf::Material &m : b.model.materials)
        m.pbrMetallicRoughness.baseColorTexture.index = -1;
}

void startModel(tinygltf::Model &model) {
    model = tinygltf::Model();
    model.asset.version = "2.0";
    model.asset.generator = "vantolex";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
}

void finishModel(Builder &b) {
    finishAtlasImage(b);
    if (b.model.buffers[0].data.empty()) b.model.buffers.clear();
    b.stats.nodes = static_cast<int32_t>(b.model.nodes.size());
    b.stats.meshes = static_cast<int32_t>(b.model.meshes.size());
    b.stats.animations = static_cast<int32_t>(b.model.animations.size());
}

// ---- the level --------------------------------------------------------------------------------

void addStatics(Builder &b, const Level &level, const DynArray<RoomStatic> &statics, int roomNode,
                double originX, double originZ) {
    for (int32_t i = 0; i < statics.count(); ++i) {
        const RoomStatic &s = statics[i];
        if (s.meshIndex == 0xFFFFFFFFu) continue;
        const int n = b.node("static " + std::to_string(i), roomNode);
        if (n < 0) return;
        b.model.nodes[n].translation = toGltfTranslation(s.x - originX, s.y, s.z - originZ);
        const float angle = s.rotation / 16383.0f * 90; // 16383, so 16383 is exactly a quarter turn
        if (angle != 0) b.model.nodes[n].rotation = toGltfRotation(axisAngle(angle, 1));
        b.model.nodes[n].mesh = meshFor(b, level, static_cast<int32_t>(s.meshIndex), s.colour, 0);
    }
}

void addItem(Builder &b, const Level &level, int32_t index, int parent, bool character) {
    const Item &item = level.items[index];
    const int n = b.node((character ? "character " : "item ") + std::to_string(index), parent);
    if (n < 0) return;
    b.model.nodes[n].translation = toGltfTranslation(item.position.x, item.position.y, item.position.z);
    if (item.angleDegrees != 0) b.model.nodes[n].rotation = toGltfRotation(axisAngle(item.angleDegrees, 1));
    auto pose = [&](int32_t movable) {
        if (movable == 0 && level.generation >= 3) return; // a placeholder never drawn
        addPoseNodes(b, level, poseMovable(level, movable, item.currentAnimation, item.currentFrame), n,
                     item.colour, item.intensity1);
    };
    if (character && item.movableIndex == 0) {
        pose(skinMovable(level, false));
        if (level.generation >= 4) pose(skinMovable(level, true));
    } else {
        pose(item.movableIndex);
    }
}
} // namespace

void buildLevelModel(const Level &level, const ViewState &view, tinygltf::Model &model,
                     GltfExportStats &stats) {
    startModel(model);
    stats = GltfExportStats{};
    Builder b{model, stats};
    startAtlasImage(b, level);

    for (int32_t i = 0; i < level.rooms.count(); ++i) {
        const bool geometry = roomDrawn(level, i, false),
                   statics = view.drawStatics && roomDrawn(level, i, true);
        if (!geometry && !statics) continue;
        const Room &room = level.rooms[i];
        const int n = b.node("room " + std::to_string(i), -1);
        if (n < 0) break;
        model.nodes[n].translation = toGltfTranslation(room.x, 0, room.z);
        if (geometry) {
            MeshData data;
            addRoomFaces(b, level, room.geometry.faces, room.geometry.vertices, view.showAlphaFaces != 0,
                         data);
            model.nodes[n].mesh = b.mesh(data, "room " + std::to_string(i));
        }
        if (statics) addStatics(b, level, room.statics, n, room.x, room.z);
    }
    for (int32_t i = 0; i < level.roomsTRC.count(); ++i) {
        const RoomTRC &room = level.roomsTRC[i];
        const int n = b.node("room " + std::to_string(i), -1);
        if (n < 0) break;
        model.nodes[n].translation = toGltfTranslation(room.roomX, 0, room.roomZ);
        MeshData data;
        for (const RoomLayer &layer : room.layers)
            addRoomFaces(b, level, layer.faces, layer.vertices, true, data);
        model.nodes[n].mesh = b.mesh(data, "room " + std::to_string(i));
        if (view.drawStatics) addStatics(b, level, room.statics, n, room.roomX, room.roomZ);
    }

    const int32_t character = itemIndexByType(level, 0);
    const bool hasCharacter = level.items.inRange(character);
    if (hasCharacter || (view.drawItems && level.items.count() > 0)) {
        const int items = b.node("items", -1);
        if (items < 0) return finishModel(b);
        if (hasCharacter) addItem(b, level, character, items, true);
        if (view.drawItems)
            for (int32_t i = 0; i < level.items.count(); ++i) {
                const int32_t movable = level.items[i].movableIndex;
                if (i != character && movable != -1 && movable != 0) addItem(b, level, i, items, false);
            }
    }
    finishModel(b);
}

namespace {
// One mesh tree of an exported object: the movable whose meshes it shows and its nodes.
struct ObjectTree {
    int32_t movable = -1;
    std::vector<PosedMesh> rest; // at the movable's first keyframe
    std::vector<int> nodes;
};

// The keyframes of one animation as samplers and channels: the root's translation and every
// node's rotation. False when not one keyframe lies inside the frames.
bool addAnimation(Builder &b, const Level &level, int32_t a, const std::vector<ObjectTree> &trees,
                  const char *typeName) {
    const Animation &anim = level.animations[a];
    const double tick = (anim.frameRate + 1) / kGltfTicksPerSecond;
    std::vector<float> times;
    std::vector<std::vector<float>> translations(trees.size());
    std::vector<std::vector<std::vector<float>>> rotations(trees.size());
    for (size_t t = 0; t < trees.size(); ++t)
        rotations[t].resize(trees[t].nodes.size());
    size_t nodeCount = 0;
    for (const ObjectTree &tree : trees)
        nodeCount += tree.nodes.size();
    std::vector<std::vector<PosedMesh>> poses(trees.size());
    for (int32_t f = anim.frameStart; f < anim.frameEnd; ++f) {
        for (size_t t = 0; t < trees.size(); ++t)
            poseMovable(level, trees[t].movable, a, f, poses[t]);
        if (std::any_of(poses.begin(), poses.end(), [](const auto &pose) { return pose.empty(); })) {
            ++b.stats.skipped; // the keyframe lies outside the frames; so do those after it
            break;
        }
        if (b.samples + nodeCount > kSampleBudget) {
            if (!times.empty()) ++b.stats.skipped; // the rest of this one; the caller counts an empty one
            break;
        }
        b.samples += nodeCount;
        times.push_back(static_cast<float>((f - anim.frameStart) * tick));
        for (size_t t = 0; t < trees.size(); ++t) {
            const PosedMesh &root = poses[t][0];
            double v[3];
            gltfPosition(root.offset[0], root.offset[1], root.offset[2], v);
            translations[t].insert(translations[t].end(), v, v + 3);
            for (size_t i = 0; i < trees[t].nodes.size(); ++i) {
                std::vector<float> &out = rotations[t][i];
                // A mesh a cut-off keyframe does not reach keeps the rotation it had.
                if (i >= poses[t].size() && !out.empty()) {
                    out.insert(out.end(), out.end() - 4, out.end());
                    continue;
                }
                std::array<double, 4> q =
                    toGltfQuaternion(i < poses[t].size() ? poses[t][i].rotation : trees[t].rest[i].rotation);
                // q and -q are one rotation: take the one nearer the last keyframe's, so that
                // the interpolation between them takes the short way round.
                if (!out.empty() && std::inner_product(q.begin(), q.end(), out.end() - 4, 0.0) < 0)
                    for (double &c : q)
                        c = -c;
                out.insert(out.end(), q.begin(), q.end());
            }
        }
    }
    if (times.empty()) return false;
    tinygltf::Animation out;
    out.name = "animation " + std::to_string(a) + (typeName ? std::string(" ") + typeName : "");
    const int input = b.floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);
    auto channel = [&](int node, const char *path, const std::vector<float> &values, int type,
                       int components) {
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = b.floats(values, type, components, 0, false);
        sampler.interpolation = "LINEAR";
        out.samplers.push_back(sampler);
        tinygltf::AnimationChannel c;
        c.sampler = static_cast<int>(out.samplers.size() - 1);
        c.target_node = node;
        c.target_path = path;
        out.channels.push_back(c);
    };
    for (size_t t = 0; t < trees.size(); ++t) {
        channel(trees[t].nodes[0], "translation", translations[t], TINYGLTF_TYPE_VEC3, 3);
        for (size_t i = 0; i < trees[t].nodes.size(); ++i)
            channel(trees[t].nodes[i], "rotation", rotations[t][i], TINYGLTF_TYPE_VEC4, 4);
    }
    b.model.animations.push_back(out);
    return true;
}
} // namespace

bool buildObjectModel(const Level &level, int32_t movableIndex, tinygltf::Model &model,
                      GltfExportStats &stats) {
    startModel(model);
    stats = GltfExportStats{};
    if (!level.movables.inRange(movableIndex)) return false;
    Builder b{model, stats};
    startAtlasImage(b, level);
    const Movable &m = level.movables[movableIndex];
    const char *typeName = level.generation == 4 ? objectTypeName(m.objectId) : nullptr;
    const std::string objectName =
        "object " + std::to_string(m.objectId) + (typeName ? std::string(" ") + typeName : "");
    const int root = b.node(objectName, -1);
    if (root < 0) return false; // not reached: the model is empty

    // From the third generation on the character's own movable is a placeholder: its animations
    // move the skin (and in the fourth and fifth the joints), as the view draws them.
    std::vector<int32_t> shapes{movableIndex};
    if (movableIndex == 0 && level.generation >= 3) {
        shapes = {skinMovable(level, false)};
        if (level.generation >= 4) shapes.push_back(skinMovable(level, true));
        shapes.erase(std::remove(shapes.begin(), shapes.end(), 0), shapes.end());
        if (shapes.empty()) shapes = {movableIndex}; // no skin: the placeholder's own meshes
    }
    std::vector<ObjectTree> trees;
    for (int32_t shape : shapes) {
        ObjectTree tree{shape, poseMovable(level, shape, -1, 0), {}};
        tree.nodes = addPoseNodes(b, level, tree.rest, root, make(1, 1, 1), -1);
        if (!tree.nodes.empty()) trees.push_back(std::move(tree));
    }
    for (int32_t k = 0; k < m.animationCount && !trees.empty(); ++k) {
        const int32_t a = m.animation + k;
        if (!level.animations.inRange(a) || !addAnimation(b, level, a, trees, typeName)) ++stats.skipped;
    }
    finishModel(b);
    return true;
}

bool serialiseGlb(const tinygltf::Model &model, std::ostream &out) {
    tinygltf::TinyGLTF writer;
    return writer.WriteGltfSceneToStream(&model, out, false, true);
}

int32_t exportedMovableOfItem(const Level &level, int32_t itemIndex) {
    if (!level.items.inRange(itemIndex)) return -1;
    const int32_t movable = level.items[itemIndex].movableIndex;
    if (movable == 0 && level.generation >= 3) return skinMovable(level, false);
    return level.movables.inRange(movable) ? movable : -1;
}

int32_t movableByObjectId(const Level &level, int64_t objectId) {
    for (int32_t i = 0; i < level.movables.count(); ++i)
        if (level.movables[i].objectId == objectId) return i;
    return -1;
}
