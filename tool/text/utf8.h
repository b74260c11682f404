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

// The character of the `left` bytes at `bytes` (at least one), well-formed
// as Unicode has it: no overlong form, no surrogate, nothing past
// U+10FFFF. An ill-formed part is the longest start of a character that
// the bytes make, or else one byte, so that the next part starts afresh.
Utf8Read ReadUtf8(const unsigned char* bytes, std::size_t left);

#endif
