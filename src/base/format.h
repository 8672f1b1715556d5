// printf-style formatting into a std::string (at most 511 characters), for texts built a line
// at a time.
#pragma once

#include <string>

std::string formatString(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
