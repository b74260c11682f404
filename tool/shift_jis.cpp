#include "shift_jis.h"

#include <cstdint>

namespace {

// Every double-byte character of the tool's Japanese lines, with its code
// point: the messages of labels.h and the open failure. A test converts each
// line with the system's iconv as well, and compares.
struct Character {
    std::uint16_t shiftJis;
    std::uint16_t codePoint;
};
constexpr Character CHARACTERS[] = {
    {0x815B, 0x30FC},  // ー
    {0x82AB, 0x304D},  // き
    {0x82B5, 0x3057},  // し
    {0x82B9, 0x305B},  // せ
    {0x82BD, 0x305F},  // た
    {0x82C5, 0x3067},  // で
    {0x82DC, 0x307E},  // ま
    {0x82F0, 0x3092},  // を
    {0x82F1, 0x3093},  // ん
    {0x8340, 0x30A1},  // ァ
    {0x8342, 0x30A3},  // ィ
    {0x8343, 0x30A4},  // イ
    {0x8349, 0x30AA},  // オ
    {0x834E, 0x30AF},  // ク
    {0x8355, 0x30B6},  // ザ
    {0x8358, 0x30B9},  // ス
    {0x8366, 0x30C7},  // デ
    {0x8374, 0x30D5},  // フ
    {0x8376, 0x30D7},  // プ
    {0x8386, 0x30E6},  // ユ
    {0x838B, 0x30EB},  // ル
    {0x8393, 0x30F3},  // ン
    {0x8EAF, 0x8B58},  // 識
    {0x9446, 0x8A8D},  // 認
};

int CodePointOf(std::uint16_t shiftJis) {
    for (const Character& character : CHARACTERS) {
        if (character.shiftJis == shiftJis) {
            return character.codePoint;
        }
    }
    return -1;
}

}  // namespace

bool ShiftJisToUtf8(const char* shiftJis, char* out, std::size_t room) {
    if (room == 0) {
        return false;
    }
    std::size_t used = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(shiftJis); *p != 0; ++p) {
        if (*p < 0x80) {
            if (used + 1 >= room) {
                return false;
            }
            out[used++] = static_cast<char>(*p);
            continue;
        }
        if (p[1] == 0) {
            return false;
        }
        const int codePoint = CodePointOf(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
        ++p;
        // Every character of the table needs three bytes of UTF-8.
        if (codePoint < 0 || used + 3 >= room) {
            return false;
        }
        out[used++] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[used++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[used++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    out[used] = '\0';
    return true;
}
