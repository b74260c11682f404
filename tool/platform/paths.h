// Paths as every system the tool runs on spells them: how long one may be,
// what separates its names, and where its folder part ends.
#ifndef D88CUT_TOOL_PATHS_H
#define D88CUT_TOOL_PATHS_H

#include <cstddef>

// Room for the longest path that the systems the tool runs on accept.
constexpr std::size_t MAX_PATH_LENGTH = 4096;

// The reason, beside the errno values, that a name the tool follows on its
// own is not followed: a link on the way that another user may have
// planted (a link in a sticky folder that anyone may write, of neither the
// user running the tool nor the folder's owner).
constexpr int FOREIGN_LINK = -2;

// '/', and on Windows '\\' too.
bool IsPathSeparator(char c);

// How long the folder part of `path` is: everything up to its last
// separator, that separator included; 0 for a name alone.
std::size_t FolderPartLength(const char* path);

#endif
