// The user's own files: settings under $XDG_CONFIG_HOME/vantolex, answers worth remembering
// between runs under $XDG_CACHE_HOME/vantolex; each falls back to its folder under $HOME.
#pragma once

#include <cstddef>
#include <string>

enum class UserFolder { Config, Cache };

// The path of `name` in the folder; empty when neither the XDG variable nor HOME holds an
// absolute path.
std::string userFilePath(UserFolder folder, const char *name);
// Makes the folders on the way to `path` (those that exist are left as they are).
void makeFoldersFor(const std::string &path);
// The whole of a small regular file. False for anything else: a missing file, a FIFO or a
// device (never opened, so nothing waits), or more than `limit` bytes.
bool readSmallFile(const std::string &path, std::string &text, size_t limit = 1 << 20);
// Writes `text` to a temporary file beside `path` and renames it over `path`, so that a crash
// never leaves half a file; makes the folders on the way. False when it could not be written.
bool replaceFile(const std::string &path, const std::string &text);
