// What stands where the put writes its new file, and the new file itself:
// made where no other user can open it, given its owner and permissions
// once whole, and renamed into place, all through the descriptor of the
// target's folder that the look reached.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/posix/link_rule.h"
#include "platform/posix/path_walk.h"
#include "platform/posix/signals_held.h"
#include "platform/target.h"
#include "platform/temporary_name.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#define D88CUT_TARGET_LINUX 1
#endif

namespace {

constexpr int MAX_LINKS = 40;

TargetFile Target(TargetKind kind, int error, const Place& place) {
    return TargetFile{kind, error, place.folder, nullptr, false, 0, 0, 0};
}

// Whether the file or folder that `descriptor` opens is immutable or
// append-only, which no rename into its place, or in it, gets past.
bool Locked(int descriptor) {
#ifdef D88CUT_TARGET_LINUX
    int flags = 0;
    return descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
    (void)descriptor;
    return false;
#endif
}

bool NameIsLocked(int folder, const char* name, bool isFolder) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0);
    const int descriptor = openat(folder, name, flags);
    const bool locked = Locked(descriptor);
    if (descriptor >= 0) {
        close(descriptor);
    }
    return locked;
}

// Whether the file `file` in `folder` may be renamed over by this process: a sticky folder lets only the file's owner, the folder's
// and root replace it.
bool RenameAllowed(const struct stat& file, const struct stat& folder) {
    const uid_t self = geteuid();
    return (folder.st_mode & S_ISVTX) == 0 || self == 0 || file.st_uid == self || folder.st_uid == self;
}

// What a regular file at the name is to the put.
TargetKind KindOfFile(const struct stat& file, const struct stat& folder) {
    if (FileIsForeign(file, folder)) {
        return TargetKind::ForeignFile;
    }
    if ((file.st_mode & 0222) == 0) {
        return TargetKind::ReadOnly;
    }
    return RenameAllowed(file, folder) ? TargetKind::File : TargetKind::Unknown;
}

TargetFile Seen(const Place& place, const struct stat& file, const struct stat& folder) {
    if (S_ISDIR(file.st_mode)) {
        return Target(TargetKind::Folder, 0, place);
    }
    if (!S_ISREG(file.st_mode)) {
        return Target(TargetKind::NotAFile, 0, place);
    }
    const TargetKind kind = KindOfFile(file, folder);
    if (kind == TargetKind::Unknown || (kind == TargetKind::File && NameIsLocked(place.folder, place.name, false))) {
        return Target(TargetKind::Unknown, EPERM, place);
    }
    return TargetFile{kind, 0, place.folder, nullptr, true, file.st_uid, file.st_gid, file.st_mode & 0777U};
}

// What stands at the place the walk reached, links at its name followed
// by the rule.
TargetFile Look(Place& place) {
    struct stat folder {};
    if (fstatat(place.folder, ".", &folder, 0) != 0) {
        return Target(TargetKind::Unknown, errno, place);
    }
    for (int links = 0; links <= MAX_LINKS; ++links) {
        struct stat file {};
        const int flags = place.systemLink ? 0 : AT_SYMLINK_NOFOLLOW;
        if (fstatat(place.folder, place.name, &file, flags) != 0) {
            const int error = errno;
            const bool nothing = error == ENOENT || error == ENOTDIR;
            if (nothing && links > 0) {
                return Target(TargetKind::LinkToNothing, error, place);
            }
            return Target(nothing ? TargetKind::Nothing : TargetKind::Unknown, error, place);
        }
        if (!S_ISLNK(file.st_mode)) {
            return Seen(place, file, folder);
        }
        const int from = place.folder;
        const int reason = FollowLink(place);
        if (reason == FOREIGN_LINK) {
            return Target(TargetKind::ForeignLink, 0, place);
        }
        if (reason != 0) {
            const bool nowhere = reason == ENOENT || reason == ENOTDIR || reason == ELOOP;
            return Target(nowhere ? TargetKind::LinkToNothing : TargetKind::Unknown, reason, place);
        }
        if (place.folder != from && fstatat(place.folder, ".", &folder, 0) != 0) {
            return Target(TargetKind::Unknown, errno, place);
        }
    }
    return Target(TargetKind::LinkToNothing, ELOOP, place);
}

// The unique part of a temporary name: six letters and digits, from the
// clock and a count, tried again where one is taken.
void UniqueSuffix(char* suffix, unsigned attempt) {
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t value = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                          (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
    value ^= value >> 31;
    value *= 0xBF58476D1CE4E5B9ULL;
    value ^= value >> 27;
    for (int i = 0; i < 6; ++i) {
        suffix[i] = LETTERS[value % 62];
        value /= 62;
    }
    suffix[6] = '\0';
}

// Names are tried until one is free: `make` is given each name in turn, and
// gives 0, EEXIST to try another, or an errno value to stop.
template <typename Make>
int WithFreeName(const TargetFile& target, FileBeside& file, Make make) {
    // ".XXXXXX"
    const int kept = TemporaryPrefix(target.name, file.name, sizeof file.name, 7);
    if (kept < 0) {
        return ENAMETOOLONG;
    }
    char* suffix = file.name + kept;
    *suffix++ = '.';
    int reason = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && reason == EEXIST; ++attempt) {
        UniqueSuffix(suffix, attempt);
        reason = make();
    }
    return reason;
}

// Gives the file the owner and group that were seen, or the group alone,
// as far as the process may (otherwise it keeps the process's own), then
// the permission bits, which a change of owner may clear.
int GiveOwnerAndMode(const TargetFile& target, int descriptor, unsigned newPermissions) {
    if (!target.seen) {
        const mode_t mask = umask(0);
        umask(mask);
        return fchmod(descriptor, static_cast<mode_t>(newPermissions & 0777U & ~mask)) == 0 ? 0 : errno;
    }
    const auto owner = static_cast<uid_t>(target.owner);
    const auto group = static_cast<gid_t>(target.group);
    // Where neither may be set, the file keeps the process's own.
    const bool given = fchown(descriptor, owner, group) == 0 || fchown(descriptor, static_cast<uid_t>(-1), group) == 0;
    static_cast<void>(given);
    return fchmod(descriptor, static_cast<mode_t>(target.permissions)) == 0 ? 0 : errno;
}

// Gives a file made without a name the temporary name, through the
// system's view of its descriptors, or where that is not mounted, by the
// descriptor itself (which takes privilege).
int NameIt(const TargetFile& target, FileBeside& file) {
#ifdef D88CUT_TARGET_LINUX
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.descriptor);
    return WithFreeName(target, file, [&]() {
        if (linkat(AT_FDCWD, self, target.folder, file.name, AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        if (errno != ENOENT) {
            return errno;
        }
        return linkat(file.descriptor, "", target.folder, file.name, AT_EMPTY_PATH) == 0 ? 0 : errno;
    });
#else
    (void)target;
    (void)file;
    return EOPNOTSUPP;
#endif
}

int CloseBeside(FileBeside& file) {
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    return descriptor < 0 || close(descriptor) == 0 ? 0 : errno;
}

}  // namespace

TargetFile InspectTarget(const char* path, char* named, std::size_t room) {
    Place place{};
    const int reason = ReachPlace(path, place);
    TargetFile target{};
    if (reason != 0) {
        target = TargetFile{reason == FOREIGN_LINK ? TargetKind::ForeignLink : TargetKind::Unknown,
                            reason == FOREIGN_LINK ? 0 : reason,
                            AT_FDCWD,
                            nullptr,
                            false,
                            0,
                            0,
                            0};
    } else {
        target = Look(place);
        if ((target.kind == TargetKind::Nothing || target.kind == TargetKind::File) &&
            NameIsLocked(place.folder, ".", true)) {
            target = Target(TargetKind::Unknown, EPERM, place);
        }
    }
    std::size_t length = std::strlen(place.name);
    if (length + 1 > room) {
        target.kind = TargetKind::Unknown;
        target.error = ENAMETOOLONG;
        length = 0;
    }
    std::memcpy(named, place.name, length + 1);
    target.name = named;
    return target;
}

void CloseTarget(TargetFile& target) {
    CloseWalked(target.folder);
    target.folder = AT_FDCWD;
}

int CreateFileBeside(const TargetFile& target, FileBeside& file) {
    file.descriptor = -1;
    file.named = false;
    file.name[0] = '\0';
#if defined(D88CUT_TARGET_LINUX) && defined(O_TMPFILE)
    file.descriptor = openat(target.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file.descriptor >= 0) {
        return 0;
    }
    // File systems without unnamed files refuse the flag; every other
    // failure would befall a named file too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;
    }
#endif
    const SignalsHeld held;
    const int reason = WithFreeName(target, file, [&]() {
        file.descriptor = openat(target.folder, file.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return file.descriptor >= 0 ? 0 : errno;
    });
    if (reason == 0) {
        file.named = true;
        RemoveOnSignal(target.folder, file.name);
    }
    return reason;
}

int PutInPlace(const TargetFile& target, FileBeside& file, unsigned newPermissions) {
    int reason = GiveOwnerAndMode(target, file.descriptor, newPermissions);
    if (reason == 0) {
        reason = fsync(file.descriptor) == 0 ? 0 : (errno != 0 ? errno : EIO);
    }
    if (reason == 0 && !file.named) {
        const SignalsHeld held;
        reason = NameIt(target, file);
        if (reason == 0) {
            file.named = true;
            RemoveOnSignal(target.folder, file.name);
        }
    }
    const int closeFailure = CloseBeside(file);
    if (reason == 0) {
        reason = closeFailure;
    }
    if (reason == 0 && renameat(target.folder, file.name, target.folder, target.name) != 0) {
        reason = errno;
    }
    if (reason == 0) {
        file.named = false;
        KeepOnSignal();
    }
    return reason;
}

int DiscardFileBeside(const TargetFile& target, FileBeside& file) {
    CloseBeside(file);
    int reason = 0;
    if (file.named && unlinkat(target.folder, file.name, 0) != 0) {
        reason = errno;
    }
    file.named = false;
    KeepOnSignal();
    return reason;
}
