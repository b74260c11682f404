// Text in code page 932, the Shift_JIS of the disks' names and of the
// tool's own Japanese lines, turned into UTF-8 through the one table of
// cp932_table.h: for a stream that shows UTF-8 and for a Windows console,
// without the C library's iconv (which a static program cannot load without
// a second C library).
#ifndef D88CUT_TOOL_SHIFT_JIS_H
#define D88CUT_TOOL_SHIFT_JIS_H

#include <cstddef>

// The character that starts at `text` (a terminated string that does not
// end there): its code point and its length in bytes, 1 or 2; a length of 0
// where no character starts, at a byte that is none or a lead byte whose
// next byte makes no character with it (the terminating null included).
struct Cp932Character {
    char32_t codePoint;
    int length;
};
Cp932Character DecodeCp932(const char* text);

// Writes `codePoint` (at most U+FFFF, as every character of the code page
// is) as UTF-8 at `out`, which has room for 3 bytes; returns the bytes
// written.
int PutUtf8(char32_t codePoint, char* out);

// Writes `shiftJis` as UTF-8 into `out` (room for `room` bytes, terminated);
// false for bytes that make no character, or no room.
bool ShiftJisToUtf8(const char* shiftJis, char* out, std::size_t room);

#endif
