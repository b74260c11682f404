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

bool IsPlainShiftJis(unsigned char lead) {
    return lead < 0x80 || (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
           (lead >= 0xA1 && lead <= 0xDF) || (lead >= 0xE0 && lead <= 0xEA);
}

namespace {

// JIS X 0208's mapping of the six codes where code page 932 has another
// character.
struct JisMapping {
    char32_t codePoint;
    unsigned char second;  // after the lead byte 0x81
};
constexpr JisMapping JIS_ONLY[] = {{0x301C, 0x60}, {0x2016, 0x61}, {0x2212, 0x7C}, {0x00A2, 0x91}, {0x00A3, 0x92}, {0x00AC, 0xCA}};

int PutBytes(char* out, unsigned lead, unsigned second) {
    out[0] = static_cast<char>(lead);
    out[1] = static_cast<char>(second);
    return 2;
}

}  // namespace

// A search of the table, whose rows of plain Shift_JIS hold each character
// once (code page 932's second codes for some lie in its own rows): a path
// holds few characters, and each search is over a few thousand codes.
int PutShiftJis(char32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        if (!IsPlainShiftJis(static_cast<unsigned char>(lead))) {
            continue;
        }
        if (CP932_SINGLE_BYTES[lead - 0x80] == codePoint) {
            out[0] = static_cast<char>(lead);
            return 1;
        }
        const Cp932Row& row = CP932_ROWS[lead - 0x80];
        for (unsigned i = 0; i < row.count; ++i) {
            if (CP932_PAIRS[row.start + i] == codePoint) {
                return PutBytes(out, lead, row.firstTrail + i);
            }
        }
    }
    for (const JisMapping& mapping : JIS_ONLY) {
        if (mapping.codePoint == codePoint) {
            return PutBytes(out, 0x81, mapping.second);
        }
    }
    return 0;
}
