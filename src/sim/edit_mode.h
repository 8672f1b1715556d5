// Edit mode: picking items, statics and side-list rows with the right mouse button, dragging or
// placing them on the level, and turning the selection. Every change goes into the level's
// edit history, from which it is undone and saved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/vec4.h"
#include "sim/sim_state.h"

struct Camera;
struct Level;
struct Item;

// A right-button press at pointer fractions (mx, my) of the 3D area below the title bar.
// `pictureHeight` is the part of that height the view's picture fills (the cinema bars of the
// free camera leave 0.8), so that the ray goes through the point under the pointer.
void pickObject(Level &level, EditState &edit, const Camera &camera, float mx, float my,
                float pictureHeight = 0.8f);
// A pointer move with the right button held.
void dragObject(Level &level, EditState &edit, const Camera &camera, float mx, float my,
                float pictureHeight = 0.8f);

// The same two with the ray given (the camera's position and screenRay through the pointer);
// mx and my still choose between the side lists and the view. The tables must be held.
void pickAlongRay(Level &level, EditState &edit, Vec4 origin, Vec4 direction, float mx, float my);
void dragAlongRay(Level &level, EditState &edit, Vec4 origin, Vec4 direction);

// The side-list entry under pointer height `my` with the list scrolled to `scrollPosition`
// (300 scroll units a row, seven rows, the middle one at the scroll position).
int32_t listEntryAt(float my, float scrollPosition);

// Where an object stands and the box it is picked by: position, angle in degrees, and the
// box corners relative to the position (not turned). False for objects that cannot be picked.
struct EditObject {
    Vec4 position;
    float angle = 0;
    Vec4 boxMin, boxMax;
};
bool itemEditObject(const Level &level, int32_t item, EditObject &out);
// The box an item is picked, dragged and turned by: its movable's, except for the character
// from the third generation on, whose own movable is a placeholder never drawn (its skin is).
// False when the item has no valid movable.
bool itemBox(const Level &level, const Item &item, Vec4 &boxMin, Vec4 &boxMax);
bool staticEditObject(const Level &level, int32_t room, int32_t index, EditObject &out);

// The nearest hit of a ray with the faces of the rooms, the items and the statics, skipping
// the given item and static (the dragged one). `room` is set to the first room whose face was
// hit when it comes in as -1, and to the static's room when a static is nearest; `hitRoom`,
// when given, gets the room the nearest thing lies in (-1 when unknown).
bool castEditRay(Level &level, Vec4 origin, Vec4 direction, Vec4 &hit, Vec4 &normal, int32_t &item,
                 int32_t &staticIndex, int32_t &room, int32_t *hitRoom = nullptr);

// Appends the movable `movable` as a new item at `position` in `room` and records the
// placement; its index, or -1 when the movable does not exist or the list cannot take it (the
// level's history then says why in `refusal`).
int32_t placeNewItem(Level &level, int32_t movable, Vec4 position, int32_t room);
// Appends mesh `mesh` as a new static of `room` (of `rooms`: fifth-generation levels have
// none, so nothing is placed there) and records the placement; its index within the room's
// statics, or -1 (with the reason in the history's `refusal` where the layout forbids it).
int32_t placeNewStatic(Level &level, int32_t mesh, Vec4 position, int32_t room);

// Forgets the selection, the pick point and anything a list pick left pending. False when
// nothing was selected or pending.
bool dropSelection(EditState &edit);
// One short line naming the selection, in the status font's characters (no commas):
// "Item 3 Idol room 1 at x y z". `typeName` is the item's type name, or null for its number.
void describeSelection(const Level &level, const EditState &edit, const char *typeName, char *out,
                       size_t size);

// A side list's scroll target kept inside the list: not below 0, not at or past the end (the
// last row); an empty list holds at 0.
float clampScrollTarget(float target, int32_t count);

// Alt: a quarter turn of the selected item and the selected static, and the selection box
// around the one turned last.
void turnSelection(Level &level, EditState &edit);
// One frame of the side lists: each scroll position eases toward its target, which is then
// kept inside its list.
void stepSideLists(const Level &level, EditState &edit);
// One frame of the edit session: a selection that is gone leaves nothing drawn, Ctrl (pressed
// this frame) cycles the gizmo, Alt turns the selection. The tables must be held.
void stepEditSession(Level &level, EditState &edit, bool ctrlPressed, bool altPressed);
