// Post-load linking and derived data. Every index taken from the file is checked before it
// indexes a table; a bad one leaves the link unset, as a missing one would.
#include "level/linking.h"

#include <unordered_map>

#include "io/memory_budget.h"
#include "io/stream.h"
#include "level/load_progress.h"
#include "level/loaders.h"
#include "level/readers.h"

void parseMeshes(Level &level) {
    reportProgress(level.progress, kLinkingData);
    int32_t n = level.meshPointers.count();
    // Every pointer gets its own Mesh even when pointers repeat: a file of millions of pointers
    // (to one big mesh, or to tiny ones) would multiply memory without bound. The table and
    // every mesh's lists are charged to the load's budget, which refuses the level once spent.
    if (!sizeExactly(level.meshes, n)) return;
    // Meshes are parsed in place, each read bounded by the end of the block; that reads the
    // same bytes as a copy of the block's tail would, without copying it once per mesh.
    Stream block(level.meshData);
    // Before that, what the parsed meshes may take is also held to a generous multiple of the
    // block, far beyond what real levels need: meshes past it stay empty, and a small file of
    // many pointers to one big mesh still loads.
    constexpr int64_t kPerMesh = 4096; // a mesh record and the blocks of its lists
    int64_t budget = 32 * (int64_t)level.meshData.count() + (64 << 20);
    for (int32_t i = 0; i < n; ++i) {
        Mesh &mesh = level.meshes[i];
        uint32_t offset = level.meshPointers[i];
        // A pointer past the block reads nothing: the mesh stays empty.
        if (offset >= (uint32_t)level.meshData.count() || budget < kPerMesh || memoryBudgetExceeded()) {
            computeMeshBounds(mesh);
            continue;
        }
        int32_t start = block.seek(offset);
        readMesh(block, mesh, level.generation);
        budget -= kPerMesh + 3 * (int64_t)(block.skip(0) - start);
    }
}

namespace {

// What the last movables of one object id leave in an item of that type.
struct MovableMatch {
    int32_t movable = -1;
    int32_t animation = 0;
    bool frameSet = false;
    int32_t frame = 0;
};

} // namespace

void linkItems(Level &level) {
    // One pass over the movables per object id gives what the scan over every movable per item
    // would: later matches overwrite earlier ones, and a current frame is set by the last match
    // whose animation exists.
    // The maps take a node per movable and sequence: charged like the tables they index.
    constexpr int64_t kNodeBytes = 64;
    int64_t nodes = kNodeBytes * ((int64_t)level.movables.count() + level.spriteSequences.count());
    if (!chargeMemory(nodes)) return;
    std::unordered_map<uint32_t, MovableMatch> byObject;
    for (int32_t m = 0; m < level.movables.count(); ++m) {
        const Movable &movable = level.movables[m];
        MovableMatch &match = byObject[movable.objectId];
        match.movable = m;
        match.animation = (int16_t)movable.animation;
        if (level.animations.inRange(match.animation)) {
            match.frameSet = true;
            match.frame = level.animations[match.animation].frameStart;
        }
    }
    std::unordered_map<int32_t, int32_t> sequenceByObject;
    for (int32_t s = 0; s < level.spriteSequences.count(); ++s)
        sequenceByObject[level.spriteSequences[s].objectId] = s;

    for (int32_t i = 0; i < level.items.count(); ++i) {
        Item &item = level.items[i];
        item.movableIndex = -1;
        item.spriteSequenceIndex = -1;
        int32_t type = item.typeId; // sign-extended
        auto found = byObject.find((uint32_t)type);
        if (found != byObject.end()) {
            const MovableMatch &match = found->second;
            item.movableIndex = match.movable;
            // Only the last movable of the id records the item.
            level.movables[match.movable].itemIndex = (uint32_t)i;
            item.currentAnimation = match.animation;
            if (match.frameSet) item.currentFrame = match.frame;
        }
        auto sequence = sequenceByObject.find(type);
        if (sequence != sequenceByObject.end()) item.spriteSequenceIndex = sequence->second;
        item.frameTick = 0;
        item.cycleFrame = 0;
    }
    returnMemory(nodes);
}

void linkStaticMeshes(Level &level) {
    int64_t nodes = 64 * (int64_t)level.meshLinks.count();
    if (!chargeMemory(nodes)) return;
    std::unordered_map<uint32_t, uint32_t> meshById; // the last link of an id wins
    for (const MeshLink &link : level.meshLinks)
        meshById[link.id] = link.meshIndex;
    auto link = [&](RoomStatic &st) {
        auto found = meshById.find(st.meshId);
        st.meshIndex = found == meshById.end() ? 0 : found->second;
    };
    for (Room &room : level.rooms)
        for (RoomStatic &st : room.statics)
            link(st);
    for (RoomTRC &room : level.roomsTRC)
        for (RoomStatic &st : room.statics)
            link(st);
    returnMemory(nodes);
}

void convertPages8To16(Level &level) {
    int32_t n = level.texturePages8.count();
    if (n == 0) {
        level.texturePages8.clear();
        return;
    }
    if (!sizeExactly(level.texturePages16, n)) return;
    for (int32_t p = 0; p < n; ++p) {
        const uint8_t *in = level.texturePages8[p].texels;
        uint16_t *out = level.texturePages16[p].texels;
        for (int32_t t = 0; t < 256 * 256; ++t) {
            uint8_t index = in[t];
            const uint8_t *rgb = level.palette[index];
            // 6-bit palette values lose their lowest bit; index 0 is the transparent colour.
            out[t] = (uint16_t)(((rgb[0] >> 1) << 10) | ((rgb[1] >> 1) << 5) | (rgb[2] >> 1) |
                                (index != 0 ? 0x8000 : 0));
        }
    }
    releaseTable(level.texturePages8);
}

bool makePage32(Image &image, uint32_t pageIndex) {
    image.width = 256;
    image.height = 256;
    image.format = 32;
    image.mipCount = 1;
    image.pageIndex = pageIndex;
    // Every caller writes each pixel of the page.
    return sizeExactlyForOverwrite(image.pixels, 256 * 256 * 4);
}

void buildPages32(Level &level) {
    int32_t n = level.texturePages16.count();
    if (n == 0) return;
    int32_t first = level.texturePages.count();
    if (!sizeExactly(level.texturePages, first + n)) return;
    for (int32_t p = 0; p < n; ++p) {
        Image &image = level.texturePages[first + p];
        if (!makePage32(image, (uint32_t)p)) return;
        image.clamp = 1;
        const uint16_t *in = level.texturePages16[p].texels;
        uint8_t *out = image.pixels.data();
        for (int32_t t = 0; t < 256 * 256; ++t, out += 4) {
            uint16_t texel = in[t];
            out[0] = (uint8_t)(((texel >> 10) & 31) * 8);
            out[1] = (uint8_t)(((texel >> 5) & 31) * 8);
            out[2] = (uint8_t)((texel & 31) * 8);
            out[3] = (texel & 0x8000) ? 255 : 0;
        }
    }
}

void mapAtlasCoordinates(Level &level) {
    for (TextureRect &rect : level.textureRects) {
        int tile = rect.tile & 0xFF;
        float column = (float)(tile & 15), row = (float)(tile >> 4);
        for (TextureCorner &c : rect.corners) {
            c.u = c.u * 0.0625f + column * 0.0625f;
            c.v = c.v * 0.125f + row * 0.125f;
        }
    }
}

void flagAlternateRooms(Level &level) {
    for (Room &room : level.rooms)
        room.isAlternate = 0;
    for (const Room &room : level.rooms) {
        uint16_t alternate = (uint16_t)room.alternateRoom;
        if (alternate != 0xFFFF && level.rooms.inRange(alternate)) level.rooms[alternate].isAlternate = 1;
    }
}

void buildKeyframes(Level &level) {
    DynArray<Animation> &animations = level.animations;
    int32_t n = animations.count();
    if (level.version == kVersionTR1)
        for (Animation &a : animations)
            a.frameSize = 40;

    // Keyframe counts come from the gaps between frame offsets and are not checked against
    // anything in the files; a corrupt table would ask for 65535 slots per animation. A valid
    // level never needs more slots than it has frame words, so the table is held to twice that
    // (plus one full animation) and animations beyond it get no keyframes.
    int64_t budget = 2 * (int64_t)level.frames.count() + 65536;
    DynArray<uint32_t> counts(0, 64, 1);
    if (!sizeExactly(counts, n)) return;
    int64_t total = 0;
    for (int32_t a = 0; a < n; ++a) {
        const Animation &anim = animations[a];
        uint32_t offset = anim.frameOffset / 2;
        uint32_t size = anim.frameSize ? anim.frameSize : 1;
        uint32_t k;
        if (a + 1 < n)
            k = (animations[a + 1].frameOffset / 2 - offset) / size; // unsigned on purpose
        else
            k = (uint32_t)((int32_t)anim.frameEnd - (int32_t)anim.frameStart + 1);
        k &= 0xFFFF;
        if (total + k > budget) k = (uint32_t)(budget - total);
        counts[a] = k;
        total += k;
    }
    if (!sizeExactly(level.keyframeOffsets, total)) {
        releaseTable(counts);
        return;
    }
    uint32_t slot = 0;
    for (int32_t a = 0; a < n; ++a) {
        Animation &anim = animations[a];
        uint32_t offset = anim.frameOffset / 2;
        uint32_t size = anim.frameSize ? anim.frameSize : 1;
        uint32_t k = counts[a];
        anim.firstKeyframeSlot = slot;
        for (uint32_t j = 0; j < k; ++j)
            level.keyframeOffsets[(int32_t)(slot + j)] = (int32_t)(size * j + offset);
        anim.frameEnd = (uint16_t)(anim.frameStart + k);
        slot += k;
    }
    releaseTable(counts);

    // Animation counts: up to the next movable that has animations, or to the end of the table.
    int32_t movableCount = level.movables.count();
    int32_t nextWithAnimation = -1;
    for (int32_t m = movableCount - 1; m >= 0; --m) {
        Movable &movable = level.movables[m];
        int32_t own = (int16_t)movable.animation;
        if (movable.animation == 0xFFFF)
            movable.animationCount = 0;
        else if (nextWithAnimation < 0)
            movable.animationCount = n - own;
        else
            movable.animationCount = (int16_t)level.movables[nextWithAnimation].animation - own;
        if (movable.animation != 0xFFFF) nextWithAnimation = m;
    }
}

void linkMovableBounds(Level &level) {
    const DynArray<int16_t> &w = level.frames;
    for (int32_t i = 0; i < level.movables.count(); ++i) {
        if (i == 0 && level.generation >= 3) continue;
        Movable &m = level.movables[i];
        const int64_t f = m.frameOffset / 2;
        if (!w.inRange(f) || !w.inRange(f + 5)) continue;
        m.boundsMin = make(w[f], w[f + 2], w[f + 4], 0);
        m.boundsMax = make(w[f + 1], w[f + 3], w[f + 5], 0);
    }
}

void markAnimatedTextures(Level &level) {
    int32_t count = level.animatedTextureCount;
    if (count > kAnimatedTextureWords) count = kAnimatedTextureWords;
    if (count <= 0) return;
    const uint16_t *words = level.animatedTextures;
    int32_t ranges = words[0];
    int32_t at = 1;
    for (int32_t r = 0; r < ranges && at < count; ++r) {
        int32_t members = (int32_t)words[at++] + 1;
        for (int32_t j = 0; j < members && at < count; ++j) {
            uint16_t index = words[at++];
            if (level.textureRects.inRange(index)) level.textureRects[index].animated = 1;
        }
    }
}

void buildPaletteColours(Level &level) {
    for (int i = 0; i < 256; ++i) {
        level.paletteColours[i] =
            Vec4{level.palette[i][0] / 63.0f, level.palette[i][1] / 63.0f, level.palette[i][2] / 63.0f, 0.0f};
        level.palette16Colours[i] = Vec4{level.palette16[i][0] / 255.0f, level.palette16[i][1] / 255.0f,
                                         level.palette16[i][2] / 255.0f, 0.0f};
    }
}
