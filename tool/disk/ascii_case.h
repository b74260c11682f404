// Names the tool knows, compared without the case of their ASCII letters,
// whatever the locale says: the values of options, the names of a cut.
#ifndef D88CUT_TOOL_ASCII_CASE_H
#define D88CUT_TOOL_ASCII_CASE_H

#include <cstddef>
#include <cstring>

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the `length` bytes at `text` are `word` but for the case of
// their ASCII letters. Inline, as a put asks it of every name in its
// folder against each of the cut's.
inline bool SameInAnyCase(const char* text, std::size_t length, const char* word) {
    if (std::strlen(word) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (LowerAscii(text[i]) != LowerAscii(word[i])) {
            return false;
        }
    }
    return true;
}

#endif
