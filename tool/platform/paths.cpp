/*
 * Scans a path backwards for its last separator.
 */
#include "platform/paths.h"

#include <cstring>

std::size_t FolderPartLength(const char* path) {
    std::size_t length = std::strlen(path);
    // "a/bc" goes from 4 to 2.
    while (length > 0 && !IsPathSeparator(path[length - 1])) {
        --length;
    }
    return length;
}
