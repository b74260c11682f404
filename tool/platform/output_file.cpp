// Opening the names that the cut writes, without following what stands
// there: a link is replaced, not written through; a FIFO, socket, device
// or folder is refused, not waited on; and the image itself is never
// opened for writing under another name.
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/wide_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

OutputFile Opened(int descriptor) { return OutputFile{OutputOpen::Opened, descriptor, 0}; }
OutputFile Refused(OutputOpen why) { return OutputFile{why, -1, 0}; }
OutputFile Failed(int error) { return OutputFile{OutputOpen::Failed, -1, error != 0 ? error : EIO}; }

bool IsImage(std::uint64_t device, std::uint64_t file, ImageBeingCut& image) {
    if (!image.asked) {
        image.asked = true;
        image.known = image.stream != nullptr && IdentityOf(image.stream, image.identity);
    }
    return image.known && image.identity.device == device && image.identity.file == file;
}

}  // namespace

#ifdef _WIN32

namespace {

wchar_t wide[WIDE_PATH_ROOM];

// Others may go on reading, writing or removing the file, as with the C
// library's own opens.
constexpr DWORD SHARED = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
    }
}

bool IdentityOfHandle(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0) {
        return false;
    }
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    identity.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
    return true;
}

OutputFile Descriptor(HANDLE file) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return Failed(EIO);
    }
    return Opened(descriptor);
}

OutputFile CreateNew() {
    const HANDLE file = CreateFileW(wide, GENERIC_WRITE, SHARED, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? Failed(ErrnoOf(GetLastError())) : Descriptor(file);
}

// A link (a reparse point) is removed, unless it leads to the image.
OutputFile ReplaceLink(DWORD attributes, ImageBeingCut& image) {
    const HANDLE target = CreateFileW(wide, 0, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        FileIdentity identity{};
        const bool isImage = IdentityOfHandle(target, identity) && IsImage(identity.device, identity.file, image);
        CloseHandle(target);
        if (isImage) {
            return Refused(OutputOpen::IsTheImage);
        }
    }
    const bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((folderLink ? RemoveDirectoryW(wide) : DeleteFileW(wide)) == 0) {
        return Failed(ErrnoOf(GetLastError()));
    }
    return CreateNew();
}

OutputFile OpenExisting(ImageBeingCut& image) {
    const HANDLE file = CreateFileW(wide, GENERIC_WRITE, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Failed(ErrnoOf(GetLastError()));
    }
    FileIdentity identity{};
    OutputOpen found = OutputOpen::Opened;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        found = OutputOpen::NotAFile;
    } else if (IdentityOfHandle(file, identity) && IsImage(identity.device, identity.file, image)) {
        found = OutputOpen::IsTheImage;
    } else if (SetEndOfFile(file) == 0) {
        const int error = ErrnoOf(GetLastError());
        CloseHandle(file);
        return Failed(error);
    }
    if (found != OutputOpen::Opened) {
        CloseHandle(file);
        return Refused(found);
    }
    return Descriptor(file);
}

}  // namespace

bool IdentityOf(std::FILE* stream, FileIdentity& identity) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && IdentityOfHandle(handle, identity);
}

bool IdentityOfPath(const char* path, FileIdentity& identity) {
    if (!ToWide(path, wide)) {
        return false;
    }
    const HANDLE file = CreateFileW(wide, 0, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = IdentityOfHandle(file, identity);
    CloseHandle(file);
    return known;
}

OutputFile OpenOutputFile(const char* path, std::int64_t, ImageBeingCut& image) {
    if (!ToWide(path, wide)) {
        return Failed(EINVAL);
    }
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return CreateNew();
        }
        // Wine shows a device, FIFO or socket as a name without attributes.
        const bool known = error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED ||
                           error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE;
        return known ? Failed(ErrnoOf(error)) : Refused(OutputOpen::NotAFile);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ReplaceLink(attributes, image);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Refused(OutputOpen::NotAFile);
    }
    return OpenExisting(image);
}

int WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const unsigned chunk = size > 0x40000000U ? 0x40000000U : static_cast<unsigned>(size);
        const int written = _write(descriptor, data, chunk);
        if (written <= 0) {
            return written < 0 && errno != 0 ? errno : ENOSPC;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int CloseFile(int descriptor) { return _close(descriptor) == 0 ? 0 : (errno != 0 ? errno : EIO); }

#else

namespace {

// Set once a name that the cut writes was found taken (a cut over an
// earlier one): each name is then opened as an existing file first, which
// saves a failed creation per file.
bool namesTaken = false;

bool IsImage(const struct stat& status, ImageBeingCut& image) {
    return IsImage(static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), image);
}

// O_EXCL makes the file only where no name stands, a link included.
int CreateNew(const char* path) { return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }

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

// What stands at `path`, opened without following a link and without
// waiting for a FIFO's reader, and known by its descriptor.
OutputFile OpenExisting(const char* path, std::int64_t length, ImageBeingCut& image) {
    const int descriptor = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return Failed(errno);
    }
    int error = 0;
    const OutputOpen found = Examine(descriptor, length, image, error);
    if (found == OutputOpen::Opened) {
        return Opened(descriptor);
    }
    close(descriptor);
    return found == OutputOpen::Failed ? Failed(error) : Refused(found);
}

// A link at `path` goes, and a new file takes its name; unless it leads
// to the image, which is then left as it is.
OutputFile ReplaceLink(const char* path, ImageBeingCut& image) {
    struct stat status {};
    if (stat(path, &status) == 0 && IsImage(status, image)) {
        return Refused(OutputOpen::IsTheImage);
    }
    if (unlink(path) != 0) {
        return Failed(errno);
    }
    const int descriptor = CreateNew(path);
    return descriptor >= 0 ? Opened(descriptor) : Failed(errno);
}

}  // namespace

namespace {

void Identify(const struct stat& status, FileIdentity& identity) {
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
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
OutputFile OpenOutputFile(const char* path, std::int64_t length, ImageBeingCut& image) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!namesTaken) {
            const int descriptor = CreateNew(path);
            if (descriptor >= 0 || errno != EEXIST) {
                return descriptor >= 0 ? Opened(descriptor) : Failed(errno);
            }
            namesTaken = true;
        }
        const OutputFile existing = OpenExisting(path, length, image);
        switch (existing.result == OutputOpen::Failed ? existing.error : 0) {
        case ENOENT: namesTaken = false; continue;
        case ELOOP: return ReplaceLink(path, image);
        // A FIFO with no reader, a socket, a device without its driver.
        case ENXIO:
        case EISDIR: return Refused(OutputOpen::NotAFile);
        default: return existing;
        }
    }
    return Failed(EAGAIN);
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

#endif
