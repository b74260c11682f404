// Opening the names that the cut writes, as files/output_files.h says
// what is done with what stands there: each name is looked at without
// following it, and a regular file or a link there goes before a new file
// takes its name. A file is looked at through an open for writing, which
// a read-only file refuses. And how files are told apart: by the volume
// and file index that an open handle gives.
#include "platform/descriptors.h"
#include "platform/file_identity.h"
#include "platform/folders.h"
#include "platform/output_file.h"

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

// Every result is nonzero, so a caller may take 0 for success. A code without a case of its own
// becomes EIO, among them ERROR_FILE_EXISTS from CreateNew.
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

// Takes over the handle: after success, closing the descriptor closes it too, and on failure it is
// closed here. Callers must not close it themselves. Binary mode keeps newline bytes from being
// expanded.
OutputFile Descriptor(HANDLE file) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return OutputFailed(EIO);
    }
    return OutputOpened(descriptor);
}

// CREATE_NEW fails if something has taken the name since the caller looked, so nothing that stands
// there is opened or emptied.
OutputFile CreateNew(const wchar_t* wide) {
    const HANDLE file = CreateFileW(wide, GENERIC_WRITE, SHARED, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? OutputFailed(ErrnoOf(GetLastError())) : Descriptor(file);
}

// A link (a reparse point) is removed, unless it leads to the image.
OutputFile ReplaceLink(const wchar_t* wide, DWORD attributes, ImageBeingCut& image) {
    // Opened through the link, for no access, only to learn which file it leads to. Backup
    // semantics let a folder be opened as well. A link whose target cannot be opened goes straight
    // on to its removal.
    const HANDLE target = CreateFileW(wide, 0, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        FileIdentity identity{};
        const bool isImage = IdentityOfHandle(target, identity) && IsImage(identity.device, identity.file, image);
        CloseHandle(target);
        if (isImage) {
            return OutputRefused(OutputOpen::IsTheImage);
        }
    }
    // A link to a folder is itself a directory entry, which DeleteFileW refuses. Either call
    // removes the link and leaves its target alone.
    const bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((folderLink ? RemoveDirectoryW(wide) : DeleteFileW(wide)) == 0) {
        return OutputFailed(ErrnoOf(GetLastError()));
    }
    return CreateNew(wide);
}

OutputFile OpenExisting(const wchar_t* wide, ImageBeingCut& image) {
    const HANDLE file = CreateFileW(wide, GENERIC_WRITE, SHARED, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return OutputFailed(ErrnoOf(GetLastError()));
    }
    FileIdentity identity{};
    OutputOpen found = OutputOpen::Opened;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        found = OutputOpen::NotAFile;
    } else if (IdentityOfHandle(file, identity) && IsImage(identity.device, identity.file, image)) {
        found = OutputOpen::IsTheImage;
    }
    CloseHandle(file);
    if (found != OutputOpen::Opened) {
        return OutputRefused(found);
    }
    // Replaced as a name, never written into, so that another name of the
    // file keeps its bytes. A file that could be opened for writing may be
    // replaced, its read-only attribute too (which Wine gives a file of no
    // write bit that root may write).
    if (DeleteFileW(wide) == 0) {
        const DWORD attributes = GetFileAttributesW(wide);
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (!readOnly || SetFileAttributesW(wide, attributes & ~FILE_ATTRIBUTE_READONLY) == 0 || DeleteFileW(wide) == 0) {
            return OutputFailed(ErrnoOf(GetLastError()));
        }
    }
    return CreateNew(wide);
}

}  // namespace

// The handle still belongs to the stream, so it is not closed here.
bool IdentityOf(std::FILE* stream, FileIdentity& identity) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && IdentityOfHandle(handle, identity);
}

// Follows links, so the identity is that of the file finally named. The put compares it with the
// identity of the image it opened, to see that the path still names the same unchanged file.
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

bool SameFile(const char* first, const char* second) {
    wchar_t widePath[WIDE_PATH_ROOM];
    wchar_t secondWide[WIDE_PATH_ROOM];
    if (!ToWide(first, widePath) || !ToWide(second, secondWide)) {
        return false;
    }
    const auto identity = [](const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info) {
        const HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return identity(widePath, a) && identity(secondWide, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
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
    return OpenExisting(wide, image);
}

// Returns 0 or an errno value. A short write is carried on from where it stopped; one that takes
// no bytes counts as a full disk, or the loop would never end.
int WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // _write returns its count as an int, so a chunk is held to 0x40000000 bytes. A size of
        // 0x50000000 goes out as 0x40000000, then 0x10000000.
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
