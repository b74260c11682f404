// The Windows side of target.h: what stands at a name is opened for no
// access at all, and the new file is named from the start, then moved over it.
#include "platform/target.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/folders.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/temporary_name.h"
#include "platform/windows/wide_path.h"

namespace {

// The final path of the file behind `file`, in UTF-8, in `named` (room for
// `room` bytes); false when it cannot be had or does not fit.
bool FinalPathOf(HANDLE file, char* named, int room) {
    wchar_t wide[WIDE_PATH_ROOM];
    const DWORD length = GetFinalPathNameByHandleW(file, wide, WIDE_PATH_ROOM, FILE_NAME_NORMALIZED);
    return length > 0 && length < WIDE_PATH_ROOM &&
           WideCharToMultiByte(CP_UTF8, 0, wide, -1, named, room, nullptr, nullptr) > 0;
}

TargetFile InspectOpened(HANDLE file, const char* path, char* named, std::size_t room) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return TargetFile{TargetKind::NotAFile, 0, -1, path, false, 0, 0, 0};
    }
    if (GetFileInformationByHandle(file, &info) == 0) {
        return TargetFile{TargetKind::Unknown, EIO, -1, path, false, 0, 0, 0};
    }
    if (!FinalPathOf(file, named, static_cast<int>(room))) {
        return TargetFile{TargetKind::Unknown, ENAMETOOLONG, -1, path, false, 0, 0, 0};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return TargetFile{TargetKind::Folder, 0, -1, named, false, 0, 0, 0};
    }
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return TargetFile{readOnly ? TargetKind::ReadOnly : TargetKind::File, 0, -1, named, false, 0, 0, 0};
}

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Where nothing stands at `path`, whether its folder does: 0, or why not.
int FolderOfTargetError(const char* path) {
    const std::size_t end = FolderPartLength(path);
    char folder[MAX_PATH_LENGTH + 1];
    if (end == 0) {
        return 0;
    }
    if (end > MAX_PATH_LENGTH) {
        return ENAMETOOLONG;
    }
    std::memcpy(folder, path, end);
    folder[end] = '\0';
    int looked = -1;
    return OpenFolder(folder, false, looked);
}

}  // namespace

// The file is opened for no access at all, through any link, to learn
// what it is and where it finally lies: Wine shows a link to a file as
// that file, and a device, FIFO or socket as a name without attributes.
TargetFile InspectTarget(const char* path, char* named, std::size_t room) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(path, widePath)) {
        return TargetFile{TargetKind::Unknown, EINVAL, -1, path, false, 0, 0, 0};
    }
    const DWORD attributes = GetFileAttributesW(widePath);
    const DWORD attributesError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    if (NotFound(attributesError)) {
        const int folder = FolderOfTargetError(path);
        return TargetFile{folder == 0 ? TargetKind::Nothing : TargetKind::Unknown, folder == 0 ? ENOENT : folder, -1,
                          path, false, 0, 0, 0};
    }
    if (attributesError == ERROR_ACCESS_DENIED) {
        return TargetFile{TargetKind::Unknown, EACCES, -1, path, false, 0, 0, 0};
    }
    if (attributesError == ERROR_CANT_RESOLVE_FILENAME) {
        return TargetFile{TargetKind::LinkToNothing, ELOOP, -1, path, false, 0, 0, 0};
    }
    const HANDLE file = CreateFileW(widePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (attributesError != 0) {
            return TargetFile{TargetKind::NotAFile, 0, -1, path, false, 0, 0, 0};
        }
        if (NotFound(error) || error == ERROR_CANT_RESOLVE_FILENAME) {
            return TargetFile{TargetKind::LinkToNothing, ENOENT, -1, path, false, 0, 0, 0};
        }
        return TargetFile{TargetKind::Unknown, error == ERROR_ACCESS_DENIED ? EACCES : EIO, -1, path, false, 0, 0, 0};
    }
    const TargetFile found = InspectOpened(file, path, named, room);
    CloseHandle(file);
    return found;
}

void CloseTarget(TargetFile&) {}

// Windows lets no other user open a new file in a folder of the user's own
// unless its folder's access list says so; it is named from the start.
int CreateFileBeside(const TargetFile& target, FileBeside& file) {
    // ".PID-N.tmp": a process number and an attempt of up to ten digits each.
    constexpr std::size_t SUFFIX_ROOM = 26;
    char* const path = file.name;
    const std::size_t room = sizeof file.name;
    file.descriptor = -1;
    file.named = false;
    const int kept = TemporaryPrefix(target.name, path, room, SUFFIX_ROOM);
    for (unsigned attempt = 0; kept >= 0 && attempt < 100; ++attempt) {
        const std::size_t left = room - static_cast<std::size_t>(kept);
        const int length = std::snprintf(path + kept, left, ".%lu-%u.tmp", GetCurrentProcessId(), attempt);
        if (length < 0 || static_cast<std::size_t>(length) >= left) {
            return ENAMETOOLONG;
        }
        wchar_t widePath[WIDE_PATH_ROOM];
        if (!ToWide(path, widePath)) {
            return EINVAL;
        }
        file.descriptor = _wopen(widePath, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (file.descriptor >= 0) {
            file.named = true;
            RemoveOnSignal(-1, file.name);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return kept < 0 ? ENAMETOOLONG : EEXIST;
}

namespace {

int MoveOverTarget(const char* from, const char* to) {
    wchar_t widePath[WIDE_PATH_ROOM];
    wchar_t toWide[WIDE_PATH_ROOM];
    if (!ToWide(from, widePath) || !ToWide(to, toWide)) {
        return EINVAL;
    }
    if (MoveFileExW(widePath, toWide, MOVEFILE_REPLACE_EXISTING) != 0) {
        return 0;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

int CloseBeside(FileBeside& file) {
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    return descriptor < 0 || _close(descriptor) == 0 ? 0 : errno;
}

}  // namespace

// The file keeps the permissions a new file gets: Windows has no bits to
// carry over but the read-only attribute, which is refused.
int PutInPlace(const TargetFile& target, FileBeside& file, unsigned) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor));
    int reason = FlushFileBuffers(handle) != 0 ? 0 : EIO;
    const int closeFailure = CloseBeside(file);
    if (reason == 0) {
        reason = closeFailure;
    }
    if (reason == 0) {
        reason = MoveOverTarget(file.name, target.name);
    }
    if (reason == 0) {
        file.named = false;
        KeepOnSignal();
    }
    return reason;
}

int DiscardFileBeside(const TargetFile&, FileBeside& file) {
    CloseBeside(file);
    const int reason = file.named ? RemoveFileAt(NameInFolder{-1, file.name, file.name}) : 0;
    file.named = false;
    KeepOnSignal();
    return reason;
}
