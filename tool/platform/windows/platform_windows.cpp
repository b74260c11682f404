// The Windows side of platform.h: UTF-8 names turned into the UTF-16 ones
// that the system takes, and the console written in UTF-16.
#include "platform/platform.h"

// windows.h first, in a block of its own: shellapi.h builds on it.
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/temporary_name.h"
#include "platform/windows/wide_path.h"

namespace {

// A standard stream with no handle behind it gets a descriptor that fails
// every write, as the missing one would, so that no file opened later can
// take its number. The handle is asked of the system, not of the C library,
// which may treat a question about a missing descriptor as a fault.
void KeepUnusable(int descriptor) {
    static const DWORD STANDARD_HANDLES[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE handle = GetStdHandle(STANDARD_HANDLES[descriptor]);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        _open("NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
    }
}

}  // namespace

void PrepareStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        KeepUnusable(descriptor);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool OwnOutputBufferSavesCalls() { return false; }

Arguments Utf8Arguments(int argc, char** argv, ArgumentRoom& room) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return Arguments{argc, argv};
    }
    int used = 0;
    for (int i = 0; i < count && i < MAX_COMMAND_LINE / 2; ++i) {
        const int left = static_cast<int>(sizeof room.utf8) - used;
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, room.utf8 + used, left, nullptr, nullptr);
        if (length <= 0) {
            count = i;
            break;
        }
        room.values[i] = room.utf8 + used;
        used += length;
    }
    LocalFree(wide);
    room.values[count] = nullptr;
    return Arguments{count, room.values};
}

std::FILE* OpenImageFile(const char* path) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(path, widePath)) {
        return nullptr;
    }
    return _wfopen(widePath, L"rb");
}

std::FILE* OpenStandardInput() {
    const int descriptor = _dup(0);
    if (descriptor < 0) {
        return nullptr;
    }
    _setmode(descriptor, _O_BINARY);
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

StreamKind KindOfStream(std::FILE* stream, std::int64_t& size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    size = -1;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        return StreamKind::InOrder;
    }
    LARGE_INTEGER bytes{};
    if (GetFileSizeEx(handle, &bytes)) {
        size = bytes.QuadPart;
    }
    return StreamKind::Positioned;
}

// In the user's folder for temporary files, named by the system, and
// deleted by the system when its one handle is closed.
std::FILE* OpenTemporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"d88", 0, name) == 0) {
        errno = EACCES;
        return nullptr;
    }
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        errno = EACCES;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

namespace {

int MakeDirectory(const wchar_t* path) { return _wmkdir(path) == 0 ? 0 : errno; }

// A name that ends in a separator is asked about without it, so that a
// file there is told from nothing at all.
int FolderError(wchar_t* widePath) {
    std::size_t length = std::wcslen(widePath);
    while (length > 1 && (widePath[length - 1] == L'/' || widePath[length - 1] == L'\\') && widePath[length - 2] != L':') {
        widePath[--length] = L'\0';
    }
    const DWORD attributes = GetFileAttributesW(widePath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_DIRECTORY ? ENOTDIR
                                                                                : ENOENT;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Makes the folder and its missing parents; a parent that cannot be made
// shows in the folder's own result.
int MakeDirectories(wchar_t* widePath) {
    const std::size_t length = std::wcslen(widePath);
    for (std::size_t i = 1; i < length; ++i) {
        if (IsSeparator(widePath[i]) && !IsSeparator(widePath[i - 1]) && widePath[i - 1] != L':') {
            const wchar_t kept = widePath[i];
            widePath[i] = L'\0';
            MakeDirectory(widePath);
            widePath[i] = kept;
        }
    }
    const int made = MakeDirectory(widePath);
    return made == 0 || made == EEXIST ? FolderError(widePath) : made;
}

}  // namespace

// The system's calls take whole paths: the folder is only looked at, or
// made, and each file is then named by its path.
int OpenFolder(const char* path, bool make, int& folder) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(path, widePath)) {
        return EINVAL;
    }
    folder = -1;
    return make ? MakeDirectories(widePath) : FolderError(widePath);
}

int CurrentFolder() { return -1; }

void CloseFolder(int) {}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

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
    std::size_t end = std::strlen(path);
    while (end > 0 && !IsPathSeparator(path[end - 1])) {
        --end;
    }
    wchar_t widePath[WIDE_PATH_ROOM];
    char folder[MAX_PATH_LENGTH + 1];
    if (end == 0) {
        return 0;
    }
    if (end > MAX_PATH_LENGTH) {
        return ENAMETOOLONG;
    }
    std::memcpy(folder, path, end);
    folder[end] = '\0';
    return ToWide(folder, widePath) ? FolderError(widePath) : EINVAL;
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
    const int reason = file.named ? RemoveFile(file.name) : 0;
    file.named = false;
    KeepOnSignal();
    return reason;
}

int RemoveFile(const char* path) {
    wchar_t widePath[WIDE_PATH_ROOM];
    if (!ToWide(path, widePath)) {
        return EINVAL;
    }
    return _wremove(widePath) == 0 ? 0 : errno;
}

int RemoveFileAt(const NameInFolder& at) { return RemoveFile(at.path); }

bool StreamIsConsole(std::FILE* stream) {
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(std::FILE* stream, const char* text) {
    wchar_t wide[2 * MAX_COMMAND_LINE];
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, static_cast<int>(sizeof wide / sizeof wide[0]));
    if (length <= 0) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD written = 0;
    const auto units = static_cast<DWORD>(length - 1);
    return WriteConsoleW(handle, wide, units, &written, nullptr) != 0 && written == units;
}

bool StreamIsTerminal(std::FILE*) { return false; }

bool TerminalShowsUtf8() { return false; }

bool PersonReadsJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }
