// The character's animation read-out drawn over the view (left Ctrl + T).
#pragma once

#include <cstdint>

struct CommandLog;
struct Engine;
struct Level;

// Draws the read-out for the item, one line per row.
void drawCharacterAnimationReadout(const Level &level, const CommandLog &log, Engine &engine,
                                   int32_t itemIndex);
