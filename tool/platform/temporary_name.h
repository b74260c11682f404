// The name of the temporary file that a new file is written to before it
// is renamed into place: the same on every system.
#ifndef D88CUT_TOOL_TEMPORARY_NAME_H
#define D88CUT_TOOL_TEMPORARY_NAME_H

#include <cstddef>

// The longest file name that the usual file systems take, in bytes.
constexpr std::size_t NAME_LIMIT = 255;

// Writes `file` to `path` (room for `room` bytes) as the start of a
// temporary name beside it, to which a suffix of `suffixLength` bytes is
// added: where the name and suffix would pass NAME_LIMIT, the name is cut
// short, at a character's start, so that the suffix stays whole. The
// length written, or -1 when the path and suffix do not fit `room`.
int TemporaryPrefix(const char* file, char* path, std::size_t room, std::size_t suffixLength);

#endif
