#include "platform/posix/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#define D88CUT_WALK_LINUX 1
#endif

#include "platform/paths.h"
#include "platform/posix/link_rule.h"

namespace {

// As many links as Linux follows in one path.
constexpr int MAX_LINKS = 40;

#ifdef D88CUT_WALK_LINUX
// A descriptor of the name itself, for looking at and walking from: a link
// is then the link, not what it names.
constexpr int LOOK_FLAGS = O_PATH | O_NOFOLLOW | O_CLOEXEC;
constexpr long PROC_FILE_SYSTEM = 0x9fa0;
#else
constexpr int LOOK_FLAGS = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
#endif
constexpr int FOLDER_FLAGS = LOOK_FLAGS | O_DIRECTORY;

void CloseDescriptor(int descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

// Whether `folder` belongs to /proc, whose links the system makes itself.
bool IsProcFolder(int folder) {
#ifdef D88CUT_WALK_LINUX
    struct statfs system {};
    return fstatfs(folder, &system) == 0 && static_cast<long>(system.f_type) == PROC_FILE_SYSTEM;
#else
    (void)folder;
    return false;
#endif
}

// 0 where the link `link`, in the folder `around`, may be followed, or
// FOREIGN_LINK.
int Judge(const struct stat& link, int folder) {
    struct stat around {};
    if (fstatat(folder, ".", &around, 0) != 0) {
        return errno;
    }
    return LinkIsForeign(link, around) ? FOREIGN_LINK : 0;
}

// The text of the link `name` in `folder`, where the rule lets it be
// followed, into `text` (room for PATH_MAX bytes): 0, or the errno value;
// ENOENT where the name is no link (any more).
int ReadAllowedLink(int folder, const char* name, char* text) {
    struct stat link {};
#ifdef D88CUT_WALK_LINUX
    // The link is judged and read through one descriptor of its own.
    const int descriptor = openat(folder, name, LOOK_FLAGS);
    if (descriptor < 0) {
        return errno;
    }
    int reason = fstat(descriptor, &link) != 0 ? errno : !S_ISLNK(link.st_mode) ? ENOENT
                                                                                : Judge(link, folder);
    const ssize_t length = reason == 0 ? readlinkat(descriptor, "", text, PATH_MAX) : -1;
    if (reason == 0 && length < 0) {
        reason = errno;
    }
    close(descriptor);
#else
    // Without a descriptor of the link, it is looked at before and after
    // its text is read: a link put in its place meanwhile is another file.
    int reason = fstatat(folder, name, &link, AT_SYMLINK_NOFOLLOW) != 0 ? errno
                 : !S_ISLNK(link.st_mode)                               ? ENOENT
                                                                        : Judge(link, folder);
    const ssize_t length = reason == 0 ? readlinkat(folder, name, text, PATH_MAX) : -1;
    struct stat again {};
    if (reason == 0) {
        reason = length < 0 ? errno
                 : fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_ino != link.st_ino ||
                         again.st_dev != link.st_dev
                     ? ENOENT
                     : 0;
    }
#endif
    if (reason != 0) {
        return reason;
    }
    if (length >= PATH_MAX) {
        return ENAMETOOLONG;
    }
    text[length] = '\0';
    return 0;
}

// A walk down a path, one name at a time from a folder; the text of a
// link met on the way takes the link's place in what is left to walk.
class Walker {
public:
    // The walk starts in `folder`, which stays the caller's. What is left
    // to walk is written by Walk before it is read.
    // cppcheck-suppress uninitMemberVar
    explicit Walker(int folder) : folder_(folder) {}
    ~Walker() {
        if (owned_) {
            CloseWalked(folder_);
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Walks `path` into each of its folders, and into its last name too
    // unless `last` is given, which then takes that name. 0, or the errno
    // value.
    int Walk(const char* path, bool make, char* last);

    // The folder reached, which the caller then owns unless it is the one
    // the walk started in.
    int Release() {
        owned_ = false;
        return folder_;
    }

private:
    int Enter(const char* name, bool make);
    int Splice(const char* text);
    int StartAtRootIfAbsolute(const char* path);
    void MoveTo(int folder) {
        if (owned_) {
            CloseWalked(folder_);
        }
        folder_ = folder;
        owned_ = true;
    }

    int folder_;
    bool owned_ = false;
    int links_ = 0;
    // What is left to walk, from `at_`: a link's text and what followed it.
    char pending_[2 * PATH_MAX + 2];  // NOLINT(cppcoreguidelines-pro-type-member-init)
    std::size_t at_ = 0;
};

int Walker::Walk(const char* path, bool make, char* last) {
    const std::size_t length = std::strlen(path);
    if (length >= sizeof pending_ / 2) {
        return ENAMETOOLONG;
    }
    std::memcpy(pending_, path, length + 1);
    at_ = 0;
    const int root = StartAtRootIfAbsolute(path);
    if (root != 0) {
        return root;
    }
    for (;;) {
        while (pending_[at_] == '/') {
            ++at_;
        }
        if (pending_[at_] == '\0') {
            if (last != nullptr) {
                std::memcpy(last, ".", 2);
            }
            return 0;
        }
        const std::size_t start = at_;
        while (pending_[at_] != '\0' && pending_[at_] != '/') {
            ++at_;
        }
        const std::size_t nameLength = at_ - start;
        if (nameLength > NAME_MAX) {
            return ENAMETOOLONG;
        }
        char name[NAME_MAX + 1];
        std::memcpy(name, pending_ + start, nameLength);
        name[nameLength] = '\0';
        const bool final = pending_[at_] == '\0';
        if (final && last != nullptr) {
            std::memcpy(last, name, nameLength + 1);
            return 0;
        }
        if (std::strcmp(name, ".") == 0) {
            continue;
        }
        const int reason = Enter(name, make);
        if (reason != 0) {
            return reason;
        }
    }
}

// Steps into the folder `name`, or walks the text of the link there.
int Walker::Enter(const char* name, bool make) {
    // Whatever stands there already shows when it is opened; a folder that
    // cannot be made, by why it cannot.
    const int made = !make || mkdirat(folder_, name, 0777) == 0 ? 0 : errno;
    const int folder = openat(folder_, name, FOLDER_FLAGS);
    if (folder >= 0) {
        MoveTo(folder);
        return 0;
    }
    if (errno == ENOENT && made != 0 && made != EEXIST) {
        return made;
    }
    if (errno != ENOTDIR && errno != ELOOP) {
        return errno;
    }
    if (++links_ > MAX_LINKS) {
        return ELOOP;
    }
    if (IsProcFolder(folder_)) {
        const int followed = openat(folder_, name, (FOLDER_FLAGS & ~O_NOFOLLOW));
        if (followed < 0) {
            return errno;
        }
        MoveTo(followed);
        return 0;
    }
    char text[PATH_MAX];
    text[0] = '\0';
    const int reason = ReadAllowedLink(folder_, name, text);
    if (reason != 0) {
        return reason == ENOENT ? ENOTDIR : reason;
    }
    return Splice(text);
}

// The link's text takes the link's place: what is left is the text, then
// what followed the link.
int Walker::Splice(const char* text) {
    const std::size_t textLength = std::strlen(text);
    const std::size_t restLength = std::strlen(pending_ + at_);
    if (textLength + restLength + 1 >= sizeof pending_) {
        return ENAMETOOLONG;
    }
    std::memmove(pending_ + textLength, pending_ + at_, restLength + 1);
    std::memcpy(pending_, text, textLength);
    at_ = 0;
    return StartAtRootIfAbsolute(text);
}

// An absolute path is walked from the root: 0, or the errno value.
int Walker::StartAtRootIfAbsolute(const char* path) {
    if (path[0] != '/') {
        return 0;
    }
    const int root = open("/", FOLDER_FLAGS);
    if (root < 0) {
        return errno;
    }
    MoveTo(root);
    return 0;
}

// Opens a whole path that holds no link at all, by one call where the
// system can tell that itself: the descriptor, -1 with errno, or -2 where
// it cannot tell (a link on the way, or an older system).
int OpenWithoutLinks(const char* path, int flags, unsigned mode) {
#if defined(D88CUT_WALK_LINUX) && defined(SYS_openat2)
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long descriptor = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    // ENOTDIR too: a link at the last name of a folder's path shows so.
    if (descriptor >= 0 ||
        (errno != ELOOP && errno != ENOTDIR && errno != ENOSYS && errno != EPERM && errno != EINVAL)) {
        return static_cast<int>(descriptor);
    }
#else
    (void)path;
    (void)flags;
    (void)mode;
#endif
    return -2;
}

}  // namespace

void CloseWalked(int folder) {
    if (folder != AT_FDCWD) {
        CloseDescriptor(folder);
    }
}

int ReachFolder(const char* path, bool make, int& folder) {
    if (!make) {
        const int direct = OpenWithoutLinks(path, FOLDER_FLAGS, 0);
        if (direct != -2) {
            folder = direct;
            return direct >= 0 ? 0 : errno;
        }
    }
    Walker walker(AT_FDCWD);
    const int reason = walker.Walk(path, make, nullptr);
    if (reason != 0) {
        return reason;
    }
    folder = walker.Release();
    if (folder == AT_FDCWD) {
        folder = open(".", FOLDER_FLAGS);
        return folder >= 0 ? 0 : errno;
    }
    return 0;
}

int ReachPlace(const char* path, Place& place) {
    Walker walker(AT_FDCWD);
    place.systemLink = false;
    const int reason = walker.Walk(path, false, place.name);
    place.folder = reason == 0 ? walker.Release() : AT_FDCWD;
    return reason;
}

int FollowLink(Place& place) {
    if (IsProcFolder(place.folder)) {
        place.systemLink = true;
        return 0;
    }
    char text[PATH_MAX];
    text[0] = '\0';
    const int reason = ReadAllowedLink(place.folder, place.name, text);
    if (reason != 0) {
        return reason;
    }
    Walker walker(place.folder);
    const int walked = walker.Walk(text, false, place.name);
    place.folder = walker.Release();
    return walked;
}

int OpenWalkedAt(int folder, const char* name, int flags, unsigned mode) {
    Place place{folder, {}, false};
    const std::size_t length = std::strlen(name);
    if (length > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(place.name, name, length + 1);
    int descriptor = -1;
    int reason = ELOOP;
    for (int links = 0; links <= MAX_LINKS && reason == ELOOP; ++links) {
        const int follow = place.systemLink ? 0 : O_NOFOLLOW;
        descriptor = openat(place.folder, place.name, flags | follow | O_CLOEXEC, mode);
        reason = descriptor >= 0 ? 0 : errno;
        if (reason != ELOOP || place.systemLink) {
            break;
        }
        const int from = place.folder;
        const int followed = FollowLink(place);
        if (from != folder && from != place.folder) {
            CloseWalked(from);
        }
        // ENOENT: what stood there was changed between two looks, and is
        // opened again.
        reason = followed == 0 || followed == ENOENT ? ELOOP : followed;
    }
    if (place.folder != folder) {
        CloseWalked(place.folder);
    }
    errno = reason;
    return descriptor;
}

int OpenWalked(const char* path, int flags, unsigned mode) {
    const int direct = OpenWithoutLinks(path, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (direct != -2) {
        return direct;
    }
    Place place{};
    const int reason = ReachPlace(path, place);
    if (reason != 0) {
        errno = reason;
        return -1;
    }
    const int descriptor = OpenWalkedAt(place.folder, place.name, flags, mode);
    const int error = errno;
    CloseWalked(place.folder);
    errno = error;
    return descriptor;
}
