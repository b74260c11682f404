// Names the tool knows, compared without the case of their ASCII letters,
// whatever the locale says: the values of options, the names of a cut.
#ifndef D88CUT_TOOL_ASCII_CASE_H
#define D88CUT_TOOL_ASCII_CASE_H

#include <cstddef>

// Whether the `length` bytes at `text` are `word` but for the case of
// their ASCII letters.
bool SameInAnyCase(const char* text, std::size_t length, const char* word);

#endif
