// Opening the names that the cut writes, as files/output_files.h says
// what is done with what stands there: each name is looked at without
// following it, and a regular file or a link there goes before a new file
// takes its name.
#include "platform/platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/open_results.h"
#include "platform/windows/wide_path.h"

namespace {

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
    // The time of the last change of the file, which no program sets back.
    FILE_BASIC_INFO basic{};
    identity.changed = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) != 0
                           ? static_cast<std::int64_t>(basic.ChangeTime.QuadPart)
                           : 0;
    identity.permissions = 0666;
    return true;
}

OutputFile Descriptor(HANDLE file) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return OutputFailed(EIO);
    }
    return OutputOpened(descriptor);
}

OutputFile CreateNew(const wchar_t* wide) {
    const HANDLE file = CreateFileW(wide, GENERIC_WRITE, SHARED, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? OutputFailed(ErrnoOf(GetLastError())) : Descriptor(file);
}

// A link (a reparse point) is removed, unless it leads to the image.
OutputFile ReplaceLink(const wchar_t* wide, DWORD attributes, ImageBeingCut& image) {
    const HANDLE target = CreateFileW(wide, 0, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        FileIdentity identity{};
        const bool isImage = IdentityOfHandle(target, identity) && IsImage(identity.device, identity.file, image);
        CloseHandle(target);
        if (isImage) {
            return OutputRefused(OutputOpen::IsTheImage);
        }
    }
    const bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((folderLink ? RemoveDirectoryW(wide) : DeleteFileW(wide)) == 0) {
        return OutputFailed(ErrnoOf(GetLastError()));
    }
    return CreateNew(wide);
}

// What the handle opened at a name is: a file on a disk, the image, or
// something else.
OutputOpen Examine(HANDLE file, ImageBeingCut& image) {
    FileIdentity identity{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return OutputOpen::NotAFile;
    }
    if (IdentityOfHandle(file, identity) && IsImage(identity.device, identity.file, image)) {
        return OutputOpen::IsTheImage;
    }
    return OutputOpen::Opened;
}

bool MarkForRemoval(HANDLE file) {
    FILE_DISPOSITION_INFO removal{};
    removal.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &removal, sizeof removal) != 0;
}

// A read-only attribute that the open for writing got past (root's, under
// Wine) keeps the name no more than it kept the bytes.
bool ClearReadOnly(HANDLE file) {
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) == 0 ||
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return false;
    }
    const DWORD others = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    basic = FILE_BASIC_INFO{};  // times of 0 are left as they are
    basic.FileAttributes = others != 0 ? others : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Removes the file that `file` opens through a handle of its own to that
// same file, so that what goes is what was looked at; its name is free
// once every handle to it is closed.
bool RemoveOpenedFile(HANDLE file, DWORD& error) {
    const HANDLE removal = ReOpenFile(file, DELETE | FILE_WRITE_ATTRIBUTES, SHARED, FILE_FLAG_OPEN_REPARSE_POINT);
    if (removal == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    bool removed = MarkForRemoval(removal);
    error = removed ? 0 : GetLastError();
    if (!removed && ClearReadOnly(removal)) {
        removed = MarkForRemoval(removal);
    }
    CloseHandle(removal);
    return removed;
}

// A file at the name is opened for writing, which a read-only file
// refuses, and looked at; unless it is the image, it goes and a new file
// takes its name.
OutputFile ReplaceExisting(const wchar_t* wide, ImageBeingCut& image) {
    const HANDLE file = CreateFileW(wide, GENERIC_WRITE, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return OutputFailed(ErrnoOf(GetLastError()));
    }
    const OutputOpen found = Examine(file, image);
    DWORD error = 0;
    const bool removed = found == OutputOpen::Opened && RemoveOpenedFile(file, error);
    CloseHandle(file);
    if (found != OutputOpen::Opened) {
        return OutputRefused(found);
    }
    return removed ? CreateNew(wide) : OutputFailed(ErrnoOf(error));
}

}  // namespace

bool IdentityOf(std::FILE* stream, FileIdentity& identity) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && IdentityOfHandle(handle, identity);
}

bool IdentityOfPath(const char* path, FileIdentity& identity) {
    wchar_t wide[WIDE_PATH_ROOM];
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

OutputFile OpenOutputFile(const NameInFolder& at, std::int64_t, ImageBeingCut& image) {
    wchar_t wide[WIDE_PATH_ROOM];
    if (!ToWide(at.path, wide)) {
        return OutputFailed(EINVAL);
    }
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return CreateNew(wide);
        }
        // Wine shows a device, FIFO or socket as a name without attributes.
        const bool known = error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED ||
                           error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE;
        return known ? OutputFailed(ErrnoOf(error)) : OutputRefused(OutputOpen::NotAFile);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ReplaceLink(wide, attributes, image);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OutputRefused(OutputOpen::NotAFile);
    }
    return ReplaceExisting(wide, image);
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
