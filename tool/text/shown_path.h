// A path or a value as the lines show it: as it is, unless it holds a byte
// that would break the line or the terminal (a control byte such as a line
// end, DEL, or a byte that is no part of a UTF-8 character), when it is
// quoted and escaped as GNU coreutils quote file names for a shell:
// 'a'$'\n''b.d88'.
#ifndef D88CUT_TOOL_SHOWN_PATH_H
#define D88CUT_TOOL_SHOWN_PATH_H

// The path as shown: `path` itself, or its quoted form in static storage
// (two that take turns with ShownValue's, so that one line may show two).
// A path longer than MAX_PATH_LENGTH is shown quoted up to there, then
// "...".
const char* ShownPath(const char* path);

// A value from the command line as shown, always in quotes: 'fr' as given,
// or the quoted form of ShownPath where it holds such a byte. In the same
// storage, and cut in the same way, as ShownPath's.
const char* ShownValue(const char* value);

#endif
