// The texture atlas: level pages streamed into one 4096 x 2048 GL texture, the white block for
// untextured faces, and the mip-mapping switch.
#pragma once

#include <cstdint>

struct Level;

// Creates the atlas texture (width x height, no initial data, white 2 x 2 block at the far
// corner) unless it exists already.
void createAtlas(Level &level, int32_t width, int32_t height);
// Copies further pages into the atlas within a time budget of 4 ms (at least one page per
// call); true when every page is in (or no more can be), false when the budget ran out first.
bool uploadTexturePages(Level &level);
// The status texts of the mip-mapping switch; an upload leaves it off.
extern const char kMipMappingOn[];
extern const char kMipMappingOff[];
// Switches mip-mapping on or off; returns the status text for the shell to show.
const char *setMipMapping(Level &level, bool on);
// Deletes the atlas texture and the level's vertex buffers (tear-down).
void deleteLevelTextures(Level &level);
