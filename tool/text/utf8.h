// Reading UTF-8 one character at a time, for the paths the lines show and
// the strings of the JSON listing: one reading of what is well-formed.
#ifndef D88CUT_TOOL_UTF8_H
#define D88CUT_TOOL_UTF8_H

#include <cstddef>
#include <cstdint>

// The character at the start of a text, or an ill-formed part there.
struct Utf8Read {
    std::uint32_t codePoint;  // 0 for an ill-formed part
    std::size_t length;       // the bytes it takes, at least 1
    bool wellFormed;
};

// The most bytes a character takes. A terminated text may be read with
// this as `left` wherever it is not yet at its end: the terminator is no
// byte that goes on a character, so it ends an ill-formed part.
inline constexpr std::size_t UTF8_LONGEST = 4;

namespace utf8 {

inline bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The bytes a lead byte starts, and the range its second byte must fall in
// (narrower after E0, ED, F0 and F4, which keeps out overlong forms,
// surrogates and code points past U+10FFFF); 0 for a byte that leads
// nothing.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

inline Lead LeadOf(unsigned char byte) {
    if (InRange(byte, 0xC2, 0xDF)) return Lead{2, 0x80, 0xBF};
    if (byte == 0xE0) return Lead{3, 0xA0, 0xBF};
    if (byte == 0xED) return Lead{3, 0x80, 0x9F};
    if (InRange(byte, 0xE1, 0xEF)) return Lead{3, 0x80, 0xBF};
    if (byte == 0xF0) return Lead{4, 0x90, 0xBF};
    if (byte == 0xF4) return Lead{4, 0x80, 0x8F};
    if (InRange(byte, 0xF1, 0xF3)) return Lead{4, 0x80, 0xBF};
    return Lead{0, 0, 0};
}

}  // namespace utf8

// The character of the `left` bytes at `bytes` (at least one), well-formed
// as Unicode has it: no overlong form, no surrogate, nothing past
// U+10FFFF. An ill-formed part is the longest start of a character that
// the bytes make, or else one byte, so that the next part starts afresh.
// Inline, as the JSON listing reads every character of its strings.
inline Utf8Read ReadUtf8(const unsigned char* bytes, std::size_t left) {
    if (bytes[0] < 0x80) {
        return Utf8Read{bytes[0], 1, true};
    }
    const utf8::Lead lead = utf8::LeadOf(bytes[0]);
    if (lead.length == 0) {
        return Utf8Read{0, 1, false};
    }
    std::uint32_t codePoint = bytes[0] & (0x7Fu >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        const bool fits = i < left && (i == 1 ? utf8::InRange(bytes[i], lead.low, lead.high) : utf8::InRange(bytes[i], 0x80, 0xBF));
        if (!fits) {
            return Utf8Read{0, i, false};
        }
        codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
    }
    return Utf8Read{codePoint, lead.length, true};
}

#endif
