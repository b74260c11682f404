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

// What the descriptor opened at a name is; a regular file is cut to
// `length` bytes where it is longer. Failed with the errno value in
// `error` where it cannot be looked at or cut.
OutputOpen Examine(int descriptor, std::int64_t length, ImageBeingCut& image, int& error) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        error = errno;
        return OutputOpen::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        return OutputOpen::NotAFile;
    }
    if (IsImage(status, image)) {
        return OutputOpen::IsTheImage;
    }
    if (status.st_size > length && ftruncate(descriptor, static_cast<off_t>(length)) != 0) {
        error = errno;
        return OutputOpen::Failed;
    }
    return OutputOpen::Opened;
}

// What stands at `at`, opened without following a link and without
// waiting for a FIFO's reader, and known by its descriptor.
OutputFile OpenExisting(const NameInFolder& at, std::int64_t length, ImageBeingCut& image) {
    const int descriptor = openat(at.folder, at.name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return OutputFailed(errno);
    }
    int error = 0;
    const OutputOpen found = Examine(descriptor, length, image, error);
    if (found == OutputOpen::Opened) {
        return OutputOpened(descriptor);
    }
    close(descriptor);
    return found == OutputOpen::Failed ? OutputFailed(error) : OutputRefused(found);
}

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
OutputFile OpenOutputFile(const NameInFolder& at, std::int64_t length, ImageBeingCut& image) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!image.namesTaken) {
            const int descriptor = CreateNew(at);
            if (descriptor >= 0 || errno != EEXIST) {
                return descriptor >= 0 ? OutputOpened(descriptor) : OutputFailed(errno);
            }
            image.namesTaken = true;
        }
        const OutputFile existing = OpenExisting(at, length, image);
        switch (existing.result == OutputOpen::Failed ? existing.error : 0) {
        case ENOENT: image.namesTaken = false; continue;
        case ELOOP: return ReplaceLink(at, image);
        // A FIFO with no reader, a socket, a device without its driver.
        case ENXIO:
        case EISDIR: return OutputRefused(OutputOpen::NotAFile);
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
