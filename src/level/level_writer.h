// The level writer that saves edits: the loaded file's bytes with the edited records spliced
// in, every count that covers them and the fourth generation's level-data chunk made right.
#pragma once

#include <string>

#include "level/level.h"

// Refusals of a save, for the status line and the command line (static storage).
extern const char kSaveNothingLoaded[];
extern const char kSaveItemsCut[];
extern const char kSaveStaticsCut[];
extern const char kSaveLevelDataBroken[];
extern const char kSaveTooBig[];
extern const char kSaveReadsDifferently[];

// The bytes of the level as shown: the loaded file where nothing was changed (byte for byte
// without edits), moved and turned items and statics written over their records, placed ones
// appended to their lists with their counts, and for the fourth generation the level-data
// chunk compressed again with its two sizes. Every other byte is the file's own. With edits
// the result is loaded back and checked to hold exactly the edited records and otherwise the
// same tables as the file; false with `reason` when the edits cannot be written into this file.
bool writeEditedLevel(const Level &level, std::string &out, const char **reason);

// A placement the file's layout could not take, named when the placement is asked for (static
// text), or null when the list can take one more record.
const char *itemPlacementRefusal(const Level &level);
const char *staticPlacementRefusal(const Level &level, int32_t room);
