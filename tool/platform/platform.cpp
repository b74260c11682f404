#include "platform/platform.h"

#ifdef _WIN32
// windows.h first, in a block of its own: shellapi.h builds on it.
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cwchar>

#include "platform/temporary_name.h"
#include "platform/wide_path.h"
#else
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "platform/link_rule.h"
#include "platform/temporary_name.h"
#endif

#ifdef _WIN32

namespace {

// A command line holds at most 32,767 UTF-16 units, each at most 3 bytes of
// UTF-8, and at most one argument for every two units.
constexpr int MAX_COMMAND_LINE = 32768;
char utf8Storage[3 * MAX_COMMAND_LINE + MAX_COMMAND_LINE];
const char* utf8Values[MAX_COMMAND_LINE / 2 + 1];
wchar_t widePath[MAX_COMMAND_LINE];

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

Arguments Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return Arguments{argc, argv};
    }
    int used = 0;
    for (int i = 0; i < count && i < MAX_COMMAND_LINE / 2; ++i) {
        const int room = static_cast<int>(sizeof utf8Storage) - used;
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8Storage + used, room,
                                               nullptr, nullptr);
        if (length <= 0) {
            count = i;
            break;
        }
        utf8Values[i] = utf8Storage + used;
        used += length;
    }
    LocalFree(wide);
    utf8Values[count] = nullptr;
    return Arguments{count, utf8Values};
}

bool ToWide(const char* path, wchar_t* wide) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, WIDE_PATH_ROOM) != 0;
}

std::FILE* OpenImageFile(const char* path) {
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
    static wchar_t folder[MAX_PATH + 1];
    static wchar_t name[MAX_PATH + 1];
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

std::int64_t FileSizeOf(const char* path) {
    struct _stat64 status {};
    if (!ToWide(path, widePath) || _wstat64(widePath, &status) != 0) {
        return -1;
    }
    return status.st_size;
}

std::int64_t RegularFileSize(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        return -1;
    }
    return size.QuadPart;
}

int MakeDirectory(const char* path) {
    if (!ToWide(path, widePath)) {
        return EINVAL;
    }
    return _wmkdir(widePath) == 0 ? 0 : errno;
}

// A name that ends in a separator is asked about without it, so that a
// file there is told from nothing at all.
int FolderError(const char* path) {
    if (!ToWide(path, widePath)) {
        return EINVAL;
    }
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

// Asked of the system, which takes a name that ends in a separator
// ("../"), where the C library's _wstat64 does not.
bool IsDirectory(const char* path) {
    if (!ToWide(path, widePath)) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(widePath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

bool SameFile(const char* first, const char* second) {
    static wchar_t secondWide[MAX_COMMAND_LINE];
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
    static wchar_t wide[MAX_COMMAND_LINE];
    const DWORD length = GetFinalPathNameByHandleW(file, wide, MAX_COMMAND_LINE, FILE_NAME_NORMALIZED);
    return length > 0 && length < MAX_COMMAND_LINE &&
           WideCharToMultiByte(CP_UTF8, 0, wide, -1, named, room, nullptr, nullptr) > 0;
}

TargetFile InspectOpened(HANDLE file, const char* path) {
    static char named[MAX_PATH_LENGTH + 1];
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return TargetFile{TargetKind::NotAFile, 0, path, false, 0, 0, 0};
    }
    if (GetFileInformationByHandle(file, &info) == 0) {
        return TargetFile{TargetKind::Unknown, EIO, path, false, 0, 0, 0};
    }
    if (!FinalPathOf(file, named, static_cast<int>(sizeof named))) {
        return TargetFile{TargetKind::Unknown, ENAMETOOLONG, path, false, 0, 0, 0};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return TargetFile{TargetKind::Folder, 0, named, false, 0, 0, 0};
    }
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return TargetFile{readOnly ? TargetKind::ReadOnly : TargetKind::File, 0, named, false, 0, 0, 0};
}

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

// The file is opened for no access at all, through any link, to learn
// what it is and where it finally lies: Wine shows a link to a file as
// that file, and a device, FIFO or socket as a name without attributes.
TargetFile InspectTarget(const char* path) {
    if (!ToWide(path, widePath)) {
        return TargetFile{TargetKind::Unknown, EINVAL, path, false, 0, 0, 0};
    }
    const DWORD attributes = GetFileAttributesW(widePath);
    const DWORD attributesError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    if (NotFound(attributesError)) {
        return TargetFile{TargetKind::Nothing, ENOENT, path, false, 0, 0, 0};
    }
    if (attributesError == ERROR_ACCESS_DENIED) {
        return TargetFile{TargetKind::Unknown, EACCES, path, false, 0, 0, 0};
    }
    if (attributesError == ERROR_CANT_RESOLVE_FILENAME) {
        return TargetFile{TargetKind::LinkToNothing, ELOOP, path, false, 0, 0, 0};
    }
    const HANDLE file = CreateFileW(widePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (attributesError != 0) {
            return TargetFile{TargetKind::NotAFile, 0, path, false, 0, 0, 0};
        }
        if (NotFound(error) || error == ERROR_CANT_RESOLVE_FILENAME) {
            return TargetFile{TargetKind::LinkToNothing, ENOENT, path, false, 0, 0, 0};
        }
        return TargetFile{TargetKind::Unknown, error == ERROR_ACCESS_DENIED ? EACCES : EIO, path, false, 0, 0, 0};
    }
    const TargetFile found = InspectOpened(file, path);
    CloseHandle(file);
    return found;
}

int CreateFileBeside(const TargetFile& target, char* path, std::size_t room) {
    // ".PID-N.tmp": a process number and an attempt of up to ten digits each.
    constexpr std::size_t SUFFIX_ROOM = 26;
    const int kept = TemporaryPrefix(target.file, path, room, SUFFIX_ROOM);
    for (unsigned attempt = 0; kept >= 0 && attempt < 100; ++attempt) {
        const std::size_t left = room - static_cast<std::size_t>(kept);
        const int length = std::snprintf(path + kept, left, ".%lu-%u.tmp", GetCurrentProcessId(), attempt);
        if (length < 0 || static_cast<std::size_t>(length) >= left) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (!ToWide(path, widePath)) {
            errno = EINVAL;
            return -1;
        }
        const int descriptor = _wopen(widePath, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = kept < 0 ? ENAMETOOLONG : EEXIST;
    return -1;
}

int FlushToDevice(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return FlushFileBuffers(handle) != 0 ? 0 : EIO;
}

int MoveOverTarget(const char* from, const char* to) {
    static wchar_t toWide[MAX_COMMAND_LINE];
    if (!ToWide(from, widePath) || !ToWide(to, toWide)) {
        return EINVAL;
    }
    if (MoveFileExW(widePath, toWide, MOVEFILE_REPLACE_EXISTING) != 0) {
        return 0;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

int RemoveFile(const char* path) {
    if (!ToWide(path, widePath)) {
        return EINVAL;
    }
    return _wremove(widePath) == 0 ? 0 : errno;
}

bool StreamIsConsole(std::FILE* stream) {
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(std::FILE* stream, const char* text) {
    static wchar_t wide[MAX_COMMAND_LINE * 2];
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

#else

namespace {

// A descriptor closed when the process started is given /dev/null the wrong
// way round (standard input for writing, the others for reading), so that
// every use fails as it would have, and no file opened later takes its
// number: a closed standard output must not let a line land in an output
// file.
void KeepUnusable(int descriptor) { open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY); }

}  // namespace

// One poll asks after all three descriptors: a closed one shows as
// POLLNVAL.
void PrepareStandardStreams() {
    pollfd streams[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    if (poll(streams, 3, 0) >= 0) {
        for (const pollfd& stream : streams) {
            if ((stream.revents & POLLNVAL) != 0) {
                KeepUnusable(stream.fd);
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

Arguments Utf8Arguments(int argc, char** argv) { return Arguments{argc, argv}; }

std::FILE* OpenImageFile(const char* path) { return std::fopen(path, "rb"); }

std::FILE* OpenStandardInput() {
    const int descriptor = dup(STDIN_FILENO);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) {
        const int reason = errno;
        close(descriptor);
        errno = reason;
    }
    return stream;
}

StreamKind KindOfStream(std::FILE* stream, std::int64_t& size) {
    struct stat status {};
    size = -1;
    if (fstat(fileno(stream), &status) != 0) {
        return StreamKind::InOrder;
    }
    if (S_ISDIR(status.st_mode)) {
        return StreamKind::Folder;
    }
    if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) {
        return StreamKind::InOrder;
    }
    size = static_cast<std::int64_t>(status.st_size);
    return StreamKind::Positioned;
}

// Without a name at all where the system can (O_TMPFILE), otherwise as the
// C library makes one, removed at once.
std::FILE* OpenTemporaryFile() {
#ifdef O_TMPFILE
    const int descriptor = open(P_tmpdir, O_TMPFILE | O_RDWR, 0600);
    if (descriptor >= 0) {
        std::FILE* stream = fdopen(descriptor, "w+b");
        if (stream != nullptr) {
            return stream;
        }
        close(descriptor);
    }
#endif
    return std::tmpfile();
}

std::int64_t FileSizeOf(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(status.st_size);
}

std::int64_t RegularFileSize(std::FILE* stream) {
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(status.st_size);
}

int MakeDirectory(const char* path) { return mkdir(path, 0777) == 0 ? 0 : errno; }

bool IsDirectory(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int FolderError(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

bool IsPathSeparator(char c) { return c == '/'; }

bool SameFile(const char* first, const char* second) {
    struct stat a {};
    struct stat b {};
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

TargetKind KindOf(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return TargetKind::Folder;
    }
    if (!S_ISREG(status.st_mode)) {
        return TargetKind::NotAFile;
    }
    return (status.st_mode & 0222) == 0 ? TargetKind::ReadOnly : TargetKind::File;
}

// Gives the file of `descriptor` the owner and group that were seen, or the
// group alone, as far as the process may; false where it may give neither,
// and the file keeps the process's own.
bool GiveOwnerOf(const TargetFile& target, int descriptor) {
    const auto owner = static_cast<uid_t>(target.owner);
    const auto group = static_cast<gid_t>(target.group);
    return fchown(descriptor, owner, group) == 0 || fchown(descriptor, static_cast<uid_t>(-1), group) == 0;
}

// The file a new file replaces keeps its owner and group where the process
// may set them, then its permission bits, which a change of owner may
// clear; all as InspectTarget saw them, never asked again by name. 0, or
// the errno value of a failure to set the bits.
int TakeOwnerAndModeOf(const TargetFile& target, int descriptor) {
    if (!target.seen) {
        return 0;
    }
    GiveOwnerOf(target, descriptor);
    return fchmod(descriptor, static_cast<mode_t>(target.permissions)) == 0 ? 0 : errno;
}

TargetFile Seen(TargetKind kind, const char* file, const struct stat& status) {
    const bool seen = kind == TargetKind::File || kind == TargetKind::ReadOnly;
    return TargetFile{kind, 0, file, seen, status.st_uid, status.st_gid, status.st_mode & 0777U};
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

}  // namespace

TargetFile InspectTarget(const char* path) {
    struct stat status {};
    if (lstat(path, &status) != 0) {
        const int error = errno;
        const bool nothing = error == ENOENT || error == ENOTDIR;
        return TargetFile{nothing ? TargetKind::Nothing : TargetKind::Unknown, error, path, false, 0, 0, 0};
    }
    if (!S_ISLNK(status.st_mode)) {
        return Seen(KindOf(status), path, status);
    }
    if (LinkIsForeign(path, status)) {
        return TargetFile{TargetKind::ForeignLink, 0, path, false, 0, 0, 0};
    }
    static char named[PATH_MAX];
    if (realpath(path, named) == nullptr || stat(named, &status) != 0) {
        const int error = errno;
        const bool nowhere = error == ENOENT || error == ENOTDIR || error == ELOOP;
        return TargetFile{nowhere ? TargetKind::LinkToNothing : TargetKind::Unknown, error, path, false, 0, 0, 0};
    }
    return Seen(KindOf(status), named, status);
}

int CreateFileBeside(const TargetFile& target, char* path, std::size_t room) {
    // ".XXXXXX"
    const int kept = TemporaryPrefix(target.file, path, room, 7);
    if (kept < 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    char* suffix = path + kept;
    *suffix++ = '.';
    int descriptor = -1;
    for (unsigned attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        UniqueSuffix(suffix, attempt);
        // A new file gets what the umask leaves of 0666; one that replaces
        // another, the bits it had.
        descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            return -1;
        }
    }
    if (descriptor < 0) {
        return -1;
    }
    const int modeFailure = TakeOwnerAndModeOf(target, descriptor);
    if (modeFailure != 0) {
        close(descriptor);
        unlink(path);
        errno = modeFailure;
        return -1;
    }
    return descriptor;
}

int FlushToDevice(int descriptor) { return fsync(descriptor) == 0 ? 0 : (errno != 0 ? errno : EIO); }

int MoveOverTarget(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

int RemoveFile(const char* path) { return unlink(path) == 0 ? 0 : errno; }

bool StreamIsConsole(std::FILE*) { return false; }

bool WriteToConsole(std::FILE*, const char*) { return false; }

namespace {

// Whether a codeset or locale name says UTF-8: "UTF-8" or "utf8", in any
// case.
bool NamesUtf8(const char* name) {
    char lower[256];
    std::size_t length = 0;
    for (; name[length] != '\0' && length + 1 < sizeof lower; ++length) {
        lower[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[length])));
    }
    lower[length] = '\0';
    return std::strstr(lower, "utf-8") != nullptr || std::strstr(lower, "utf8") != nullptr;
}

// The value of the first of `variables` that is set and not empty, as
// setlocale reads them; null when none is.
const char* FirstSet(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return nullptr;
}

}  // namespace

bool StreamIsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool TerminalShowsUtf8() {
    // Only the character type is taken, and only for this question: the
    // tool's wordings and numbers stay those of the C locale.
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const bool utf8 = NamesUtf8(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, "C");
        return utf8;
    }
    const char* value = FirstSet({"LC_ALL", "LC_CTYPE", "LANG"});
    return value != nullptr && NamesUtf8(value);
}

bool PersonReadsJapanese() {
    const char* value = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    return value != nullptr && value[0] == 'j' && value[1] == 'a';
}

#endif
