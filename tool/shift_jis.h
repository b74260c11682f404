// The tool's Japanese lines are stated once, as the Shift_JIS bytes they
// have always been written as; this turns them into UTF-8 for a terminal
// that shows UTF-8, without the C library's iconv (which a static program
// cannot load without a second C library).
#ifndef D88CUT_TOOL_SHIFT_JIS_H
#define D88CUT_TOOL_SHIFT_JIS_H

#include <cstddef>

// Writes `shiftJis` as UTF-8 into `out` (room for `room` bytes, terminated);
// false for a character that the tool's lines do not use, or no room.
bool ShiftJisToUtf8(const char* shiftJis, char* out, std::size_t room);

#endif
