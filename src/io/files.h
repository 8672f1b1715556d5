// Path fields and loadFile: whole plain files and members of zip archives ("archive|member")
// into byte buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dynarray.h"
#include "io/stream.h"

// Fields are runs between separators: runs of separators count as one, leading ones are
// skipped, and a double quote opens a span in which the separator does not split (the quotes
// stay part of the field).
int32_t fieldCount(const ByteString &text, char separator);
ByteString field(const ByteString &text, int32_t index, char separator);
ByteString toUpper(const ByteString &text);
void replaceChar(ByteString &text, char from, char to);

// A member name in the form members are compared in: ASCII upper case, '\' between folders.
// Two names with the same key name the same member.
ByteString archiveMemberKey(const ByteString &member);

// Reads the next local header of an open archive into stream.zipHeader; false when the stream
// holds no file or memory, or the next bytes are not a local header. Names come back upper-cased
// with '/' turned into '\'.
bool readZipLocalHeader(Stream &stream);

// Scans an open archive stream from its current position for `member` (already upper-cased)
// and reads it into out. False when it is not found. Does not close the stream.
bool readArchiveMember(Stream &stream, const ByteString &member, DynArray<uint8_t> &out);

// Raw deflate (no zlib header) of `input` into out's full count. True on success; on failure
// out holds what was produced.
bool inflateRaw(const uint8_t *input, uint32_t inputSize, DynArray<uint8_t> &out);

// The size in bytes of the plain file a path names, or of the archive of an "archive|member"
// path; 0 when it cannot be opened.
int64_t fileSizeOf(const ByteString &path);

// A path of one field is a plain file read whole; "archive|member" reads the member. A file,
// archive or member that cannot be found leaves out unchanged. The stream ends closed.
void loadFile(Stream &stream, const ByteString &path, DynArray<uint8_t> &out);
void loadFile(const char *path, DynArray<uint8_t> &out);

// Why `path` cannot be read: empty when it can. A plain path must name a regular file (a
// directory, FIFO or device is refused without being opened, so nothing waits on a FIFO); an
// "archive|member" path also needs the member among the archive's local headers. Reasons are
// strerror texts where the system gave one.
std::string whyUnreadable(const ByteString &path);

// Reads up to `n` bytes from the start of the plain file or archive member (a deflated member
// is inflated only as far as those bytes need) into `head`. Returns how many were read, or -1
// with `reason` set when the path cannot be read.
int32_t readFileHead(const ByteString &path, uint8_t *head, int32_t n, std::string &reason);

// Where a file the install ships is looked for, in order: beside the running program (a build
// folder), in `installFolder` taken from the program's own folder (bin/../share/vantolex, say:
// an install found wherever its prefix was put or moved), then in `configuredFolder` (the
// prefix the build was configured for). Paths only; nothing is checked.
std::vector<std::string> installedFileCandidates(const std::string &name, const std::string &installFolder,
                                                 const std::string &configuredFolder);
