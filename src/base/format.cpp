/*
 * Formats through a fixed stack buffer, cutting longer output short, and returns a std::string
 * copy.
 */
#include "base/format.h"

#include <cstdarg>
#include <cstdio>

std::string formatString(const char *pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}
