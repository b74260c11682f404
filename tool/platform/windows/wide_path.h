// Windows only: a UTF-8 path as the UTF-16 one that the system's calls
// take, for the files of this folder.
#ifndef D88CUT_TOOL_WIDE_PATH_H
#define D88CUT_TOOL_WIDE_PATH_H

// A command line holds at most 32,767 UTF-16 units, and so does a path.
constexpr int WIDE_PATH_ROOM = 32768;

// `path` as UTF-16 in `wide`, which holds WIDE_PATH_ROOM units; false for
// a name that is not UTF-8 or too long.
bool ToWide(const char* path, wchar_t* wide);

#endif
