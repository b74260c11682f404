// Text in code page 932, the Shift_JIS of the disks' names and of the
// tool's own Japanese lines, turned into UTF-8 through the one table of
// cp932_table.h: for a stream that shows UTF-8 and for a Windows console,
// without the C library's iconv (which a static program cannot load without
// a second C library). And the way back, for a path shown on a stream of
// Shift_JIS.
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

// Whether the character whose first byte is `lead` (as DecodeCp932 found
// it) is one that every reader of Shift_JIS knows: ASCII, the half-width
// katakana and the rows of JIS X 0208. The rows that code page 932 adds
// (NEC's and IBM's characters, and those left to the user) are not, since
// a reader of plain Shift_JIS, iconv's SHIFT_JIS for one, stops at them.
bool IsPlainShiftJis(unsigned char lead);

// Writes the plain Shift_JIS of `codePoint` at `out`, which has room for 2
// bytes; returns the bytes written, or 0 for a character that has none.
// ASCII stays as it is. Beside code page 932's own characters, the six that
// JIS X 0208 maps elsewhere (U+301C WAVE DASH for 0x8160, say, as iconv's
// SHIFT_JIS gives it) take the same bytes.
int PutShiftJis(char32_t codePoint, char* out);

// Writes `codePoint` (at most U+FFFF, as every character of the code page
// is) as UTF-8 at `out`, which has room for 3 bytes; returns the bytes
// written.
int PutUtf8(char32_t codePoint, char* out);

// Writes `shiftJis` as UTF-8 into `out` (room for `room` bytes, terminated);
// false for bytes that make no character, or no room.
bool ShiftJisToUtf8(const char* shiftJis, char* out, std::size_t room);

#endif
