// What the file browser lists: folders, level files of the five extensions and zip archives of
// a folder, or the level members of an archive. No window; the browser draws these.
#pragma once

#include <string>
#include <vector>

struct BrowserEntry {
    enum Kind { Folder, Level, Archive, Member };
    std::string name; // a file name, or a member name as stored in the archive
    Kind kind = Level;
};

// .phd .tub .tr2 .tr4 .trc in any case.
bool isLevelName(const std::string &name);
bool isZipName(const std::string &name);
// Folders first, then by name without regard to case (byte order breaks ties).
void sortEntries(std::vector<BrowserEntry> &entries);
// The folders, levels and archives of `folder` ("..", not "."), sorted. Files are looked at
// with stat only: nothing is opened. `error` says why the folder could not be read.
std::vector<BrowserEntry> listFolder(const std::string &folder, std::string &error);
// The level members of a zip archive, in archive order (local headers from the start).
std::vector<BrowserEntry> listArchive(const std::string &archive, std::string &error);
// `folder` + "/" + `name`, with ".." going up one folder.
std::string joinPath(const std::string &folder, const std::string &name);
