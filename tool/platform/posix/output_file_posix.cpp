// Opening the names that the cut writes, without following what stands
// there: a link is replaced, not written through; a FIFO, socket, device
// or folder is refused, not waited on; and the image itself is never
// opened for writing under another name.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/open_results.h"

namespace {

bool IsImage(const struct stat& status, ImageBeingCut& image) {
    return IsImage(static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), image);
}

// O_EXCL makes the file only where no name stands, a link included.
int CreateNew(const NameInFolder& at) {
    return openat(at.folder, at.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// A regular file at `at` is replaced as a name, never written into: its
// name goes and a new file takes it, so that another name of the old file
// (a hard link, a backup made by linking) keeps its bytes. What else
// stands there is told by looking without following: a link goes the same
// way, anything else is refused, and so is the image itself.
OutputFile ReplaceExisting(const NameInFolder& at, ImageBeingCut& image);

// A link at `at` goes, and a new file takes its name; unless it leads
// to the image, which is then left as it is.
OutputFile ReplaceLink(const NameInFolder& at, ImageBeingCut& image) {
    struct stat status {};
    if (fstatat(at.folder, at.name, &status, 0) == 0 && IsImage(status, image)) {
        return OutputRefused(OutputOpen::IsTheImage);
    }
    if (unlinkat(at.folder, at.name, 0) != 0) {
        return OutputFailed(errno);
    }
    const int descriptor = CreateNew(at);
    return descriptor >= 0 ? OutputOpened(descriptor) : OutputFailed(errno);
}

OutputFile ReplaceExisting(const NameInFolder& at, ImageBeingCut& image) {
    struct stat status {};
    if (fstatat(at.folder, at.name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return OutputFailed(errno);
    }
    if (S_ISLNK(status.st_mode)) {
        return ReplaceLink(at, image);
    }
    if (!S_ISREG(status.st_mode)) {
        return OutputRefused(OutputOpen::NotAFile);
    }
    if (IsImage(status, image)) {
        return OutputRefused(OutputOpen::IsTheImage);
    }
    // A file that its owner made read-only stays as it is, as a write into
    // it would, but for root.
    if ((status.st_mode & 0222) == 0 && geteuid() != 0) {
        return OutputFailed(EACCES);
    }
    if (unlinkat(at.folder, at.name, 0) != 0) {
        return OutputFailed(errno);
    }
    const int descriptor = CreateNew(at);
    return descriptor >= 0 ? OutputOpened(descriptor) : OutputFailed(errno);
}

}  // namespace

namespace {

// A time of the system's, in nanoseconds since 1970, as far as 64 bits go.
std::int64_t Nanoseconds(const timespec& time) {
    const auto seconds = static_cast<std::int64_t>(time.tv_sec);
    constexpr std::int64_t LIMIT = INT64_MAX / 1000000000 - 1;
    const std::int64_t kept = seconds > LIMIT ? LIMIT : seconds < -LIMIT ? -LIMIT
                                                                         : seconds;
    return kept * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}

void Identify(const struct stat& status, FileIdentity& identity) {
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modified = Nanoseconds(status.st_mtim);
    identity.changed = Nanoseconds(status.st_ctim);
    identity.permissions = status.st_mode & 07777U;
}

}  // namespace

bool IdentityOf(std::FILE* stream, FileIdentity& identity) {
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0) {
        return false;
    }
    Identify(status, identity);
    return true;
}

bool IdentityOfPath(const char* path, FileIdentity& identity) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        return false;
    }
    Identify(status, identity);
    return true;
}

// A name that is removed or made while it is looked at is looked at again,
// a few times.
OutputFile OpenOutputFile(const NameInFolder& at, std::int64_t, ImageBeingCut& image) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!image.namesTaken) {
            const int descriptor = CreateNew(at);
            if (descriptor >= 0 || errno != EEXIST) {
                return descriptor >= 0 ? OutputOpened(descriptor) : OutputFailed(errno);
            }
            image.namesTaken = true;
        }
        const OutputFile existing = ReplaceExisting(at, image);
        switch (existing.result == OutputOpen::Failed ? existing.error : 0) {
        // Removed, or made, while it was looked at.
        case ENOENT: image.namesTaken = false; continue;
        case EEXIST: continue;
        default: return existing;
        }
    }
    return OutputFailed(EAGAIN);
}

int WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : ENOSPC;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int CloseFile(int descriptor) { return close(descriptor) == 0 ? 0 : errno; }
