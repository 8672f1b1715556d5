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
// The whole of a small text file kept for the user. False for anything else: a missing file
// quietly; with one line on stderr, a FIFO, a device or a folder (nothing waits on them), more
// than `limit` bytes, or bytes that are no text (a NUL).
bool readSmallFile(const std::string &path, std::string &text, size_t limit = 1 << 20);
// Writes `text` to a temporary file beside `path` and renames it over `path`, so that a crash
// never leaves half a file; makes the folders on the way. False when it could not be written.
bool replaceFile(const std::string &path, const std::string &text);
