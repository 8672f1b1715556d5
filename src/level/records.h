// The record types of the level tables, fields in the order the level files give them, plus
// the run-time fields the simulation (and, for a movable's box, the renderer) keeps beside them.
#pragma once

#include <cstdint>

#include "base/dynarray.h"
#include "base/image.h"
#include "base/vec4.h"

struct TexturePage8 {
    uint8_t texels[256 * 256] = {}; // palette indices, row-major
};

struct TexturePage16 {
    uint16_t texels[256 * 256] = {}; // 1:5:5:5, alpha in bit 15
};

struct Face {
    uint16_t vertices[4] = {}; // the fourth is 0 for triangles
    uint16_t vertexCount = 0;  // 4 or 3
    uint16_t texture = 0;
    uint16_t effects = 0;
};

struct RoomVertex {
    int16_t x = 0, y = 0, z = 0; // x and z relative to the room
    int16_t lighting1 = 0;
    uint16_t attributes = 0; // not used
    int16_t lighting2 = 0;
    Vec4 colour;
};

struct RoomSprite {
    uint16_t vertex = 0;
    uint16_t texture = 0; // sprite texture index
};

struct RoomGeometry {
    DynArray<RoomVertex> vertices{0, 64, 1};
    DynArray<Face> faces{0, 64, 1}; // rectangles, then triangles
    DynArray<RoomSprite> sprites{0, 64, 1};
};

struct Portal {
    uint16_t adjoiningRoom = 0;
    int16_t values[15] = {};
};

struct Sector {
    uint16_t floorDataIndex = 0;
    uint16_t box = 0; // not used
    uint8_t roomBelow = 0;
    int8_t floor = 0;
    uint8_t roomAbove = 0; // not used
    int8_t ceiling = 0;
};

// Stored unchanged; the layout depends on the generation (see readRoomLight).
struct RoomLight {
    int32_t x = 0, y = 0, z = 0;
    uint16_t words[2] = {};  // generation 1: one, generations 2-3: two
    uint32_t dwords[2] = {}; // generation 1: one, generations 2-3: two
    uint8_t bytes[4] = {};   // generation 4: colour and type
    uint8_t extra = 0;       // generation 4: the byte after the skipped one
    float floats[7] = {};    // generation 4
};

struct RoomStatic {
    int32_t x = 0, y = 0, z = 0;
    uint16_t rotation = 0;
    uint16_t intensity1 = 0;
    uint16_t intensity2 = 0;
    uint16_t meshId = 0;    // a MeshLink id
    uint32_t meshIndex = 0; // filled after load
    Vec4 colour;
};

struct Room {
    int32_t x = 0, z = 0;
    int32_t yBottom = 0, yTop = 0; // as read, not used further
    RoomGeometry geometry;
    uint32_t dataWordCount = 0;
    DynArray<Portal> portals{0, 16, 1};
    uint16_t numZ = 0, numX = 0;
    DynArray<Sector> sectors{0, 64, 1};                 // cell (x div 1024) * numZ + (z div 1024)
    uint16_t ambient1 = 0, ambient2 = 0, lightMode = 0; // the words after the sectors
    DynArray<RoomLight> lights{0, 16, 1};
    DynArray<RoomStatic> statics{0, 16, 1};
    int32_t staticsAt = -1; // where the static count lies in the level data; -1: the list was cut
    int16_t alternateRoom = -1;
    uint16_t flags = 0;
    uint32_t trailingBytes = 0; // generations 3-4: three bytes, fourth zero
    uint8_t isAlternate = 0;
    Vec4 boundsMin, boundsMax;
};

// Fifth generation: light slots are sized but never filled.
struct LightPlaceholder {
    uint8_t bytes[8] = {};
};

struct LayerVertex {
    float x = 0, y = 0, z = 0;
    float unused[3] = {};
    uint32_t colourWord = 0; // red in the low byte
    Vec4 colour;
};

struct RoomLayer {
    uint32_t vertexCount = 0;
    uint16_t rectangleCount = 0;
    uint16_t triangleCount = 0;
    DynArray<LayerVertex> vertices{0, 64, 1};
    DynArray<Face> faces{0, 64, 1}; // rectangles, then triangles
};

struct RoomTRC {
    char marker[4] = {}; // "XELA"
    uint32_t dataSize = 0;
    uint16_t numX = 0, numZ = 0;
    uint32_t roomColour = 0; // red in the low byte
    uint16_t lightCount = 0;
    uint16_t staticCount = 0;
    uint16_t headerWord = 0;
    float roomX = 0, roomZ = 0;
    uint32_t triangleCount = 0;
    uint32_t rectangleCount = 0;
    uint32_t lightSlots = 0;
    uint32_t layerCount = 0;
    uint32_t headerWord2 = 0;
    DynArray<LightPlaceholder> lights{0, 16, 1};
    DynArray<Sector> sectors{0, 64, 1};
    uint16_t portalCount = 0;
    DynArray<Portal> portals{0, 64, 1};
    DynArray<RoomStatic> statics{0, 64, 1};
    DynArray<RoomLayer> layers{0, 1, 1};
    DynArray<uint8_t> polygonBytes{0, 2048, 1};
    Vec4 ambient;
    Vec4 boundsMin, boundsMax;
};

struct MeshVertex {
    int16_t x = 0, y = 0, z = 0;
};
using MeshNormal = MeshVertex;

struct Mesh {
    int16_t centre[3] = {}; // as read, not used further
    int32_t radius = 0;
    DynArray<MeshVertex> vertices{0, 64, 1};
    DynArray<MeshNormal> normals{0, 64, 1};
    int16_t normalCount = 0; // > 0 normals, < 0 the negated count of vertex lights
    DynArray<uint16_t> lights{0, 64, 1};
    DynArray<Face> texturedFaces{0, 64, 1}; // rectangles, then triangles
    DynArray<Face> colouredFaces{0, 64, 1}; // generations 1-3 only
    Vec4 boundsMin, boundsMax;
    uint8_t hasEffects = 0;
};

struct MeshLink {
    uint32_t id = 0;
    uint16_t meshIndex = 0;
    int16_t boxes[12] = {}; // visibility box, then collision box
    uint16_t flags = 0;
};

struct Movable {
    uint32_t objectId = 0;
    uint16_t meshCount = 0;
    uint16_t startingMesh = 0;
    uint32_t meshTreeIndex = 0;
    uint32_t frameOffset = 0;
    uint16_t animation = 0xFFFF;     // 0xFFFF = none
    uint32_t itemIndex = 0xFFFFFFFF; // the last item of this type, filled after load
    int32_t animationCount = 0;
    Vec4 boundsMin, boundsMax; // the box of its first keyframe (linkMovableBounds)
};

struct Item {
    int16_t typeId = 0;
    int16_t room = 0;
    int32_t x = 0, y = 0, z = 0;
    int16_t angle = 0; // 16384 = 90 degrees
    int16_t intensity1 = 0;
    int16_t intensity2 = 0; // generations 4-5: the OCB value
    uint16_t flags = 0;
    int32_t movableIndex = -1;
    int32_t spriteSequenceIndex = -1;
    Vec4 colour;
    Vec4 position;
    Vec4 targetPosition;
    Vec4 velocity;
    float speed = 0;
    float acceleration = 0;
    float angleDegrees = 0;
    int32_t currentAnimation = 0;
    int32_t currentFrame = 0;
    int32_t frameTick = 0;
    int32_t unused[2] = {};
    int32_t cycleFrame = 0;
    float heightAboveFloor = 0;
    uint8_t onGround = 0;
};

struct Animation {
    uint32_t frameOffset = 0; // bytes into frames
    uint8_t frameRate = 0;
    uint8_t frameSize = 0; // 16-bit words
    uint16_t stateId = 0;
    int32_t speed = 0; // whole units, truncated
    float acceleration = 0;
    int32_t speedRaw = 0; // 16.16
    int32_t accelerationRaw = 0;
    int32_t extra[2] = {}; // generations 4-5, not used
    uint16_t frameStart = 0;
    uint16_t frameEnd = 0;
    uint16_t nextAnimation = 0;
    uint16_t nextFrame = 0;
    uint16_t stateChangeCount = 0;
    uint16_t stateChangeIndex = 0;
    uint16_t commandCount = 0;
    uint16_t commandIndex = 0;
    uint32_t firstKeyframeSlot = 0;
};

struct StateChange {
    uint16_t stateId = 0;
    uint16_t dispatchCount = 0;
    uint16_t firstDispatch = 0;
};

struct AnimDispatch {
    int16_t lowFrame = 0;
    int16_t highFrame = 0;
    int16_t nextAnimation = 0;
    int16_t nextFrame = 0;
};

struct TextureCorner {
    uint8_t xCoordinate = 0;
    uint8_t xPixel = 0;
    uint8_t yCoordinate = 0;
    uint8_t yPixel = 0;
    float u = 0, v = 0; // page coordinates when read, atlas coordinates after load
};

struct TextureRect {
    uint16_t attribute = 0;
    uint16_t tile = 0; // low 8 bits: page
    TextureCorner corners[4];
    uint32_t extra[4] = {}; // generations 4-5, as read
    uint32_t animated = 0;
    uint16_t newFlags = 0; // generations 4-5
};

struct SpriteTexture {
    uint16_t tile = 0;
    uint8_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SpriteSequence {
    int32_t objectId = 0;
    int16_t negativeLength = 0;
    int16_t firstTexture = 0;
};
