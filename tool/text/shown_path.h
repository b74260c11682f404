// A path or a value as the lines show it: as it is, unless it holds a byte
// that would break the line or the terminal (a control byte such as a line
// end, DEL, a control U+0080 to U+009F, or a byte that is no part of a
// well-formed UTF-8 character: an overlong form or a surrogate), when it is
// quoted and escaped as GNU coreutils quote file names for a shell:
// 'a'$'\n''b.d88'.
//
// On a stream of Shift_JIS the path's characters are written in Shift_JIS,
// so that the stream holds one encoding; a character that plain Shift_JIS
// lacks (an accented letter, an emoji, a circled digit of code page 932) is
// escaped in the same way, byte by byte of its UTF-8.
#ifndef D88CUT_TOOL_SHOWN_PATH_H
#define D88CUT_TOOL_SHOWN_PATH_H

// The encoding of the stream that a line goes to.
enum class ShownEncoding { Utf8,
                           ShiftJis };

// The path as shown on a stream of `encoding`: `path` itself, or its shown
// form in static storage (two that take turns with ShownValue's, so that
// one line may show two). A path longer than MAX_PATH_LENGTH is shown up
// to there, then "...".
const char* ShownPathIn(const char* path, ShownEncoding encoding);

// A value from the command line as shown, always in quotes: 'fr' as given,
// or the quoted form of ShownPath where it holds such a byte. In the same
// storage, and cut in the same way, as ShownPath's.
const char* ShownValueIn(const char* value, ShownEncoding encoding);

// The same, in the encoding of the standard error stream, where every line
// but one that names a path goes.
const char* ShownPath(const char* path);
const char* ShownValue(const char* value);

// A path in the encoding of the standard output.
const char* ShownOutputPath(const char* path);

#endif
