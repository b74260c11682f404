/*
 * Copies a path as the start of a longer name, shortening only what follows its folder part; the
 * caller appends the suffix at the returned length.
 */
#include "platform/temporary_name.h"

#include <cstring>

#include "platform/paths.h"

int TemporaryPrefix(const char* file, char* path, std::size_t room, std::size_t suffixLength) {
    const std::size_t length = std::strlen(file);
    const std::size_t nameStart = FolderPartLength(file);
    std::size_t kept = length;
    if (length - nameStart + suffixLength > NAME_LIMIT) {
        // A 250-byte name with a 26-byte suffix keeps 229 bytes.
        kept = nameStart + (NAME_LIMIT - suffixLength);
        // Not inside a UTF-8 character: its continuation bytes are 10xxxxxx.
        while (kept > nameStart && (static_cast<unsigned char>(file[kept]) & 0xC0U) == 0x80U) {
            --kept;
        }
    }
    if (kept + suffixLength + 1 > room) {
        return -1;
    }
    std::memcpy(path, file, kept);
    path[kept] = '\0';
    return static_cast<int>(kept);
}
