// The texture atlas: level pages streamed into one 4096 x 2048 GL texture, the white block for
// untextured faces, and the mip-mapping switch.
#pragma once

#include <cstdint>

struct Level;
struct LevelRenderer;

struct Atlas {
    uint32_t texture = 0;                    // GL name; 0 until the first upload
    int32_t pagesUploaded = 0;               // pages of the level's table copied in so far
    float width = 4096.0f, height = 2048.0f; // texels
    uint8_t mipMapping = 0;
};

// Creates the atlas texture (width x height, no initial data, white 2 x 2 block at the far
// corner) unless it exists already.
void createAtlas(Atlas &atlas, int32_t width, int32_t height);
// Copies further pages of the level into the renderer's atlas within a time budget of 4 ms (at
// least one page per call); true when every page is in (or no more can be), false when the
// budget ran out first. A level reset since the last call starts its pages over.
bool uploadTexturePages(LevelRenderer &renderer, const Level &level);
// The status texts of the mip-mapping switch; an upload leaves it off.
extern const char kMipMappingOn[];
extern const char kMipMappingOff[];
// Switches mip-mapping on or off; returns the status text for the shell to show.
const char *setMipMapping(Atlas &atlas, bool on);
// Deletes the atlas texture (tear-down).
void deleteAtlas(Atlas &atlas);
