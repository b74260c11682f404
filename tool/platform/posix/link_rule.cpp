/*
 * Judges a link by owners and folder mode alone, looking at the folder only when the link is not
 * the user's own.
 */
#include "platform/posix/link_rule.h"

#include <unistd.h>

#include <cstring>

#include "platform/platform.h"

namespace {

// The folder that holds `path`: all up to its last separator, in `folder`
// (room for MAX_PATH_LENGTH + 1 bytes), or ".".
const char* FolderOf(const char* path, char* folder) {
    const char* last = std::strrchr(path, '/');
    if (last == nullptr) {
        return ".";
    }
    // The root's separator is kept: "/a" gives "/", not an empty name, while "/tmp/a" gives 4
    // bytes, "/tmp".
    const std::size_t length = last == path ? 1 : static_cast<std::size_t>(last - path);
    if (length > MAX_PATH_LENGTH) {
        return nullptr;
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return folder;
}

}  // namespace

bool LinkIsForeign(const char* path, const struct stat& link) {
    if (link.st_uid == geteuid()) {
        return false;
    }
    char room[MAX_PATH_LENGTH + 1];
    const char* folderPath = FolderOf(path, room);
    struct stat folder {};
    // A folder that cannot be named or looked at makes the link foreign, so doubt ends in refusal.
    if (folderPath == nullptr || stat(folderPath, &folder) != 0) {
        return true;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != folder.st_uid;
}
