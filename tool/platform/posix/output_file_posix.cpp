// Opening the names that the cut writes, as files/output_files.h says
// what is done with what stands there: each name is looked at without
// following it, and a regular file or a link there goes before a new file
// takes its name.
#include "platform/descriptors.h"
#include "platform/folders.h"
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/open_results.h"

namespace {

bool IsImage(const struct stat& status, ImageBeingCut& image) {
    return IsImage(static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), image);
}

// O_EXCL makes the file only where no name stands, a link included.
int CreateNew(const NameInFolder& at) {
    return openat(at.folder, at.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The user this process acts as, asked the first time a taken name is
// looked at.
uid_t User(ImageBeingCut& image) {
    if (image.user < 0) {
        image.user = static_cast<long long>(geteuid());
    }
    return static_cast<uid_t>(image.user);
}

// Whether this process could open the file for writing, which it may
// replace only then: a file its owner may write is, and the system is
// asked about any other.
bool MayWrite(const NameInFolder& at, const struct stat& status, ImageBeingCut& image) {
    if (status.st_uid == User(image) && (status.st_mode & S_IWUSR) != 0) {
        return true;
    }
    return faccessat(at.folder, at.name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// The name goes, and a new file takes it. The file is made in its place,
// as in an empty folder, rather than beside it and renamed over it: a run
// cut short leaves no name of its own behind, and a failed write is
// removed by the same name. Something put at the name between the look and
// the removal loses that name, but is never opened.
OutputFile Replace(const NameInFolder& at) {
    if (unlinkat(at.folder, at.name, 0) != 0) {
        return OutputFailed(errno);
    }
    const int descriptor = CreateNew(at);
    return descriptor >= 0 ? OutputOpened(descriptor) : OutputFailed(errno);
}

// What `status` found at the taken name `at`, refused or replaced.
OutputFile ReplaceTaken(const NameInFolder& at, const struct stat& status, ImageBeingCut& image) {
    if (S_ISLNK(status.st_mode)) {
        struct stat target {};
        const bool toImage = fstatat(at.folder, at.name, &target, 0) == 0 && IsImage(target, image);
        return toImage ? OutputRefused(OutputOpen::IsTheImage) : Replace(at);
    }
    if (!S_ISREG(status.st_mode)) {
        return OutputRefused(OutputOpen::NotAFile);
    }
    if (IsImage(status, image)) {
        return OutputRefused(OutputOpen::IsTheImage);
    }
    return MayWrite(at, status, image) ? Replace(at) : OutputFailed(EACCES);
}

// The name went, or was taken again, between a look and the next step.
bool Raced(const OutputFile& out) {
    return out.result == OutputOpen::Failed && (out.error == ENOENT || out.error == EEXIST);
}

}  // namespace

// A name that is removed or made while it is looked at is looked at again,
// a few times.
OutputFile OpenOutputFile(const NameInFolder& at, std::int64_t, ImageBeingCut& image) {
    OutputFile out = OutputFailed(EAGAIN);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!image.namesTaken) {
            const int descriptor = CreateNew(at);
            if (descriptor >= 0 || errno != EEXIST) {
                return descriptor >= 0 ? OutputOpened(descriptor) : OutputFailed(errno);
            }
            image.namesTaken = true;
        }
        struct stat status {};
        if (fstatat(at.folder, at.name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                return OutputFailed(errno);
            }
            image.namesTaken = false;
            continue;
        }
        out = ReplaceTaken(at, status, image);
        if (!Raced(out)) {
            return out;
        }
    }
    return out;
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
