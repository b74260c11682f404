// A path as the lines on the standard error stream show it: as it is,
// unless it holds a byte that would break the line or the terminal (a
// control byte such as a line end, DEL, or a byte that is no part of a
// UTF-8 character), when it is quoted and escaped as GNU coreutils quote
// file names for a shell: 'a'$'\n''b.d88'.
#ifndef D88CUT_TOOL_SHOWN_PATH_H
#define D88CUT_TOOL_SHOWN_PATH_H

// The path as shown: `path` itself, or its quoted form in static storage
// (two that take turns, so that one line may show two paths). A path
// longer than MAX_PATH_LENGTH is shown quoted up to there, then "...".
const char* ShownPath(const char* path);

#endif
