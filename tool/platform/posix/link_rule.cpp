/*
 * Judges links and files by owner and mode bits that the caller has already read.
 */
#include "platform/posix/link_rule.h"

#include <unistd.h>

bool IsSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

bool LinkIsForeign(const struct stat& link, const struct stat& folder) {
    // In root's 1777 folder, root's link passes; a third user's does not.
    return link.st_uid != geteuid() && IsSharedFolder(folder) && link.st_uid != folder.st_uid;
}

bool FileIsForeign(const struct stat& file, const struct stat& folder) { return LinkIsForeign(file, folder); }
