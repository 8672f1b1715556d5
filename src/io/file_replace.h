// Writing a whole file so that it is there complete or not at all.
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes to a temporary file beside `path` (so the rename stays on one file
// system), puts them on the disk and renames the file over `path`: a crash or a full disk never
// leaves half a file under the name. The file gets the permissions open() would give it. No
// folder is made. False, with "PATH: reason" in `error` and no temporary file left, when it
// cannot be written.
bool replaceFileWith(const std::string &path, const void *data, size_t size, std::string &error);
