// Room geometry: the opaque pass (one cached vertex buffer per room) and the blended pass
// (semi-transparent, additive and animated faces in immediate mode), for both room kinds.
#pragma once

#include <cstdint>

struct Level;
struct LevelBuffers;
struct Face;
struct TextureRect;

// The face's TextureRect, or null when its masked texture index is outside the table.
const TextureRect *faceTexture(const Level &level, const Face &face);
// Cached faces go into the room's buffer: not animated, attribute 0 (opaque) or 1 (cut out).
bool isCachedFace(const TextureRect &rect);

void drawRoom(const Level &level, LevelBuffers &buffers, int32_t roomIndex, uint32_t mask);
void drawRoomTRC(const Level &level, LevelBuffers &buffers, int32_t roomIndex, uint32_t mask);
void drawRoomAlphaFaces(const Level &level, int32_t roomIndex, uint32_t mask);
void drawRoomAlphaFacesTRC(const Level &level, int32_t roomIndex, uint32_t mask);
