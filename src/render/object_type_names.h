// The fourth generation's object-type names (LARA, PISTOLS_ANIM, ...), by object id.
#pragma once

#include <cstdint>

constexpr int32_t kObjectTypeNameCount = 465;

// The name of object id `id`; nullptr outside the table.
const char *objectTypeName(int64_t id);
