// View culling: the frame's frustum, the tests of rooms, statics, items and sprites against
// it, and the near-first order the rooms are drawn in.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/vec4.h"
#include "engine/frustum.h"
#include "render/portal_walk.h"

struct Level;
struct LevelBuffers;
struct LevelRenderer;
struct RoomStatic;
struct Item;

// Drawing only what the camera can see: rooms whose bounds lie wholly outside the view
// frustum are skipped, with their statics (each by its own box) and their items (by the room
// they stand in, with a margin for limbs that reach past it; an item outside every room is
// always drawn). An item in view by its room is also tested by how far its posed meshes can
// reach from it. The picture is the one drawing everything gives: the first frame after a
// load draws everything, so every batch is built in the order and with the colours it always
// was, and a batch that is still missing later is drawn (built) whatever the frustum says.
struct ViewCulling {
    bool enabled = true; // off: everything is drawn (the tests compare both pictures)
    bool active = false; // this frame culls
    bool warm = false;   // a frame has drawn (built) everything since the tables were filled
    Frustum frustum;
    float clip[16] = {}; // projection times model-view
    Vec4 eye;
    PortalWalk walk; // rooms of generations 1 to 4 that the walk did not reach are out of view
    // roomsToDraw's answers, by table (the fifth generation's second), and its sort keys.
    std::vector<int32_t> order[2];
    std::vector<std::pair<float, int32_t>> keyed;
    // cullItems's answers: the items drawn with their movables that can show, in table order,
    // and the reach of each (negative: not known). The occlusion tests and the item pass share
    // them, so each item is tested once a frame.
    std::vector<int32_t> items;
    std::vector<float> itemReach;
    std::vector<int8_t> roomItemsInView; // by room: -1 not asked yet this frame
};

// Takes the frustum from the projection and model-view matrices loaded now (the camera's).
// The level's tables are held.
void beginViewCulling(ViewCulling &culling);
// Walks the portals from the eye's room, while this frame culls. The level's tables are held.
void walkRoomPortals(ViewCulling &culling, const Level &level);
// Finds the frame's items that can show (ViewCulling::items), after the walk. The level's
// tables are held.
void cullItems(ViewCulling &culling, const Level &level, const LevelBuffers &buffers);
// The tables were emptied: the next frame draws everything again.
void forgetViewCulling(ViewCulling &culling);

bool roomInView(const LevelRenderer &renderer, const Level &level,
                int32_t room); // rooms (generations 1 to 4)
bool roomTRCInView(const LevelRenderer &renderer, const Level &level, int32_t room); // the fifth's
bool staticInView(const LevelRenderer &renderer, const Level &level, const RoomStatic &placed);
// The box a placed static can fill, whatever its turn; false while its mesh's extent is unknown.
bool staticBox(const LevelBuffers &buffers, const Level &level, const RoomStatic &placed, Vec4 &min,
               Vec4 &max);
bool itemInView(const ViewCulling &culling, const Level &level, const Item &item);
// The item's own test: everything it draws lies within `reach` of its position (negative: not
// known, so it is drawn).
bool itemReachInView(const ViewCulling &culling, const Item &item, float reach);
// A room's sprites stand on its vertices but reach past its bounds: the room's box with the
// items' margin.
bool roomSpritesInView(const ViewCulling &culling, const Level &level, int32_t room);

// The rooms in view (`fifth`: of the fifth generation's table), nearest first by the distance
// from the eye to their boxes while culling, all of them in table order otherwise. Near rooms
// drawn first let the depth test turn away most of what lies behind them before it is shaded.
// Valid until the next call for the same table.
const std::vector<int32_t> &roomsToDraw(LevelRenderer &renderer, const Level &level, bool fifth);
// The box of a room whose batch is built; false while it is not (or the room does not exist).
bool builtRoomBox(const LevelBuffers &buffers, const Level &level, bool fifth, int32_t room, Vec4 &min,
                  Vec4 &max);

// Rooms of either kind that were in view in the last frame that culled (all when none did).
int32_t roomsInViewCount(const LevelRenderer &renderer, const Level &level);
