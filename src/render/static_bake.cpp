// A bake holds copies of mesh records, so it is built only from meshes whose batches exist:
// their colours are the ones the first drawing baked in, as with every other use of the mesh.
#include "render/static_bake.h"

#include "engine/gl.h"
#include "engine/render_state.h"
#include "level/level.h"
#include "render/level_renderer.h"
#include "render/render_level.h"

#include <cmath>
#include <cstring>

namespace {

uint64_t mix(uint64_t hash, const void *bytes, size_t n) {
    const auto *p = static_cast<const uint8_t *>(bytes);
    for (size_t i = 0; i < n; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull; // FNV-1a
    return hash;
}

uint64_t placementsSignature(const DynArray<RoomStatic> &statics) {
    uint64_t hash = 14695981039346656037ull;
    const int32_t count = statics.count();
    hash = mix(hash, &count, sizeof count);
    for (const RoomStatic &s : statics) {
        const int32_t place[3] = {s.x, s.y, s.z};
        hash = mix(hash, place, sizeof place);
        hash = mix(hash, &s.rotation, sizeof s.rotation);
        hash = mix(hash, &s.meshIndex, sizeof s.meshIndex);
        hash = mix(hash, &s.colour, sizeof s.colour);
    }
    return hash;
}

// The mesh a static shows, or null when it shows nothing (no mesh, one never drawn).
const Mesh *shownMesh(const Level &level, const RoomStatic &s) {
    if (s.meshIndex > static_cast<uint32_t>(INT32_MAX)) return nullptr;
    const int32_t index = static_cast<int32_t>(s.meshIndex);
    if (!level.meshes.inRange(index) || level.meshes[index].vertices.count() == 5) return nullptr;
    return &level.meshes[index];
}

// Every mesh shown is built, with no additive part (those are drawn over what lies behind them,
// one by one).
bool bakeable(const Level &level, const LevelBuffers &buffers, const DynArray<RoomStatic> &statics) {
    for (const RoomStatic &s : statics) {
        if (!shownMesh(level, s)) continue;
        const int32_t index = static_cast<int32_t>(s.meshIndex);
        if (!meshBuilt(buffers, index) || buffers.meshes[static_cast<size_t>(index)].additive.buffer != 0)
            return false;
    }
    return true;
}

// The mesh's 30-byte records turned about y and moved to the static's place, as the matrix
// calls of drawing it on its own would.
void appendPlaced(std::vector<uint8_t> &out, const DynArray<uint8_t> &records, const RoomStatic &s) {
    const float angle = s.rotation / 16383.0f * 90; // 16383, so 16383 is exactly a quarter turn
    const float radians = angle * 3.14159265358979f / 180;
    const float c = angle != 0 ? std::cos(radians) : 1, sn = angle != 0 ? std::sin(radians) : 0;
    const float x = static_cast<float>(s.x), y = static_cast<float>(s.y), z = static_cast<float>(s.z);
    const int32_t n = records.count() / kRecordSize16;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) * kRecordSizeF);
    const uint8_t *in = records.data();
    for (int32_t i = 0; i < n; ++i, in += kRecordSize16, at += kRecordSizeF) {
        std::memcpy(&out[at], in, 24); // colour and texture corner
        int16_t p[3];
        std::memcpy(p, in + 24, sizeof p);
        const float placed[3] = {c * p[0] + sn * p[2] + x, p[1] + y, -sn * p[0] + c * p[2] + z};
        std::memcpy(&out[at + 24], placed, sizeof placed);
    }
}

void build(const Level &level, LevelBuffers &buffers, StaticBake &bake, const DynArray<RoomStatic> &statics,
           bool lit, uint64_t signature) {
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<Vec4> lights;
    for (const RoomStatic &s : statics) {
        if (!shownMesh(level, s)) continue;
        size_t part = 0;
        if (lit)
            while (part < lights.size() && std::memcmp(&lights[part], &s.colour, sizeof s.colour) != 0)
                ++part;
        if (part == lights.size()) lights.push_back(s.colour), bytes.emplace_back();
        appendPlaced(bytes[part], buffers.meshes[s.meshIndex].opaque.records, s);
    }
    if (bake.parts.size() < lights.size()) bake.parts.resize(lights.size());
    for (size_t i = 0; i < bake.parts.size(); ++i) {
        StaticBake::Part &part = bake.parts[i];
        const bool used = i < lights.size();
        part.light = used ? lights[i] : Vec4{};
        fillBatch(part.batch.records, used ? bytes[i].data() : nullptr, used ? bytes[i].size() : 0);
        uploadBatch(buffers, part.batch);
    }
    bake.used = static_cast<int32_t>(lights.size());
    bake.signature = signature;
    bake.built = true;
}

} // namespace

bool drawBakedStatics(const Level &level, LevelRenderer &renderer, bool fifth, int32_t room,
                      const DynArray<RoomStatic> &statics, bool lit) {
    StaticBakes &bakes = renderer.staticBakes;
    LevelBuffers &buffers = renderer.buffers;
    // A recorded frame is the floor's: every mesh a draw of its own.
    if (!bakes.enabled || buffers.drawRecorder || room < 0) return false;
    std::vector<StaticBake> &table = bakes.rooms[fifth ? 1 : 0];
    if (static_cast<size_t>(room) >= table.size()) table.resize(static_cast<size_t>(room) + 1);
    StaticBake &bake = table[static_cast<size_t>(room)];
    const uint64_t signature = placementsSignature(statics);
    if (!bake.built || bake.signature != signature) {
        if (!bakeable(level, buffers, statics)) return false;
        build(level, buffers, bake, statics, lit, signature);
    }
    setRenderState(RS_CULL_BACK | RS_CUTOUT);
    for (int32_t i = 0; i < bake.used; ++i) {
        const StaticBake::Part &part = bake.parts[static_cast<size_t>(i)];
        if (part.batch.records.count() == 0) continue;
        if (lit) setObjectLight(part.light);
        drawBatch(buffers, part.batch, kRecordSizeF);
    }
    return true;
}

void forgetStaticBakes(StaticBakes &bakes) {
    for (std::vector<StaticBake> &table : bakes.rooms)
        table.clear();
}
