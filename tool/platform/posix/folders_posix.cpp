// The POSIX side of folders.h: a folder is a descriptor, reached by the
// walk of path_walk.h, and its names are opened from it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/posix/path_walk.h"

namespace {

bool IsDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Every name of `listing` to `take`; 0, or the errno value of a read that
// failed.
int TakeEveryName(DIR* listing, TakeName take, void* context) {
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            return errno;
        }
        if (!IsDotOrDotDot(entry->d_name)) {
            take(entry->d_name, context);
        }
    }
}

}  // namespace

int ListFolder(int folder, const char* /*path*/, TakeName take, void* context) {
    const int descriptor = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    DIR* listing = fdopendir(descriptor);
    if (listing == nullptr) {
        const int reason = errno;
        close(descriptor);
        return reason;
    }
    const int reason = TakeEveryName(listing, take, context);
    closedir(listing);
    return reason;
}

bool IsRegularFileAt(const NameInFolder& at) {
    struct stat seen {};
    return fstatat(at.folder, at.name, &seen, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(seen.st_mode);
}

bool SameFileAt(const NameInFolder& first, const NameInFolder& second) {
    struct stat one {};
    struct stat other {};
    return fstatat(first.folder, first.name, &one, 0) == 0 && fstatat(second.folder, second.name, &other, 0) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

int OpenFolder(const char* path, bool make, int& folder) { return ReachFolder(path, make, folder); }

int CurrentFolder() { return AT_FDCWD; }

void CloseFolder(int folder) { CloseWalked(folder); }

bool IsPathSeparator(char c) { return c == '/'; }

int RemoveFileAt(const NameInFolder& at) { return unlinkat(at.folder, at.name, 0) == 0 ? 0 : errno; }
