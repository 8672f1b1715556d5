// Post-load linking and derived data: parsed meshes, resolved item and static links, 32-bit
// texture pages, atlas coordinates, alternate rooms, keyframes and palette colours.
#pragma once

#include <cstdint>

#include "level/level.h"

// Parses one Mesh per mesh pointer out of meshData (announces "Linking Data..."). The table and
// every parsed mesh are charged to the load's memory budget; none is parsed once it is spent.
void parseMeshes(Level &level);
// Movable and sprite-sequence links of every item.
void linkItems(Level &level);
// Mesh index of every room static (both room kinds) from its MeshLink id.
void linkStaticMeshes(Level &level);
// Generation 1: 8-bit palettized pages to 16-bit 1:5:5:5 pages; empties texturePages8.
void convertPages8To16(Level &level);
// Generations 1-3: appends a 32-bit RGBA page for every 16-bit page.
void buildPages32(Level &level);
// A 256 x 256 RGBA page as the atlas takes it, sized but not filled. False (the page left
// empty) when the load's memory budget refuses it.
bool makePage32(Image &image, uint32_t pageIndex);
// TextureRect corners from page to atlas coordinates (16 x 8 pages of 256 x 256).
void mapAtlasCoordinates(Level &level);
void flagAlternateRooms(Level &level);
// keyframeOffsets, the animations' frame ends and first slots, the movables' animation counts.
void buildKeyframes(Level &level);
// Each movable's box, from the first keyframe its frame offset names; left empty when the
// frames do not hold it, and for the character's placeholder from the third generation on,
// which is never drawn (its skin is).
void linkMovableBounds(Level &level);
void markAnimatedTextures(Level &level);
void buildPaletteColours(Level &level);
