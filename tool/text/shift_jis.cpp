/*
 * Decodes code page 932 by table lookup and re-encodes it as UTF-8. ShiftJisToUtf8 walks a
 * terminated string, advancing by the length DecodeCp932 reports and stopping with false when that
 * is 0.
 */
#include "text/shift_jis.h"

#include <cstring>

#include "text/cp932_table.h"

Cp932Character DecodeCp932(const char* text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (CP932_SINGLE_BYTES[lead - 0x80] != 0) {
        return {CP932_SINGLE_BYTES[lead - 0x80], 1};
    }
    const Cp932Row& row = CP932_ROWS[lead - 0x80];
    // Unsigned, so that a trail byte below the row's first is past its end.
    const unsigned index = static_cast<unsigned char>(text[1]) - static_cast<unsigned>(row.firstTrail);
    // With a first trail of 0x40, a trail of 0x30 wraps to a huge index and fails the test; an
    // empty row admits no index at all.
    const char32_t codePoint = index < row.count ? CP932_PAIRS[row.start + index] : 0;
    return {codePoint, codePoint != 0 ? 2 : 0};
}

int PutUtf8(char32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    // U+3042 becomes E3 81 82.
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
}

bool ShiftJisToUtf8(const char* shiftJis, char* out, std::size_t room) {
    std::size_t used = 0;
    for (const char* p = shiftJis; *p != '\0';) {
        const Cp932Character character = DecodeCp932(p);
        if (character.length == 0) {
            return false;
        }
        char bytes[3];
        const auto length = static_cast<std::size_t>(PutUtf8(character.codePoint, bytes));
        // Room for the character and the terminator.
        if (used + length >= room) {
            return false;
        }
        std::memcpy(out + used, bytes, length);
        used += length;
        p += character.length;
    }
    // Reached with no room only when the text is empty and `room` is 0.
    if (used >= room) {
        return false;
    }
    out[used] = '\0';
    return true;
}
