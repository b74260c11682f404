// Code page 932 (Shift_JIS as Windows has it) to Unicode, beyond ASCII,
// which the code page keeps as it is (0x5C is the backslash). Every build
// converts with this one table; cp932_table.cpp is made from iconv by
// tool/text/make_cp932_table.cpp, and a test makes it again and compares.
#ifndef D88CUT_TOOL_CP932_TABLE_H
#define D88CUT_TOOL_CP932_TABLE_H

#include <cstdint>

// The character of each byte 0x80 to 0xFF on its own (the half-width
// katakana); 0 for a byte that is none.
extern const std::uint16_t CP932_SINGLE_BYTES[128];

// The pairs that lead byte 0x80 + i begins: `count` trail bytes from
// `firstTrail` on, whose characters are CP932_PAIRS[start] on; 0 there for
// a pair that is no character, and a count of 0 for a byte that leads none.
struct Cp932Row {
    std::uint16_t start;
    std::uint8_t firstTrail;
    std::uint8_t count;
};
extern const Cp932Row CP932_ROWS[128];
extern const std::uint16_t CP932_PAIRS[];

#endif
