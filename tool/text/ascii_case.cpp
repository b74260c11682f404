/*
 * Matches counted text against a terminated word, folding only A to Z.
 */
#include "text/ascii_case.h"

#include <cstring>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameInAnyCase(const char* text, std::size_t length, const char* word) {
    // Checked first, so that the loop below never reads past the end of `word`.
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
