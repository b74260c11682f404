// The POSIX systems' side of platform.h (and the page's, whose system is
// emscripten's).
#include "platform/platform.h"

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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "platform/posix/link_rule.h"
#include "platform/temporary_name.h"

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

Arguments Utf8Arguments(int argc, char** argv, ArgumentRoom&) { return Arguments{argc, argv}; }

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

namespace {

// TMPDIR where it is an absolute path, as POSIX has it; otherwise null,
// for the system's folder.
const char* FolderOfTmpdir() {
    const char* named = std::getenv("TMPDIR");
    return named != nullptr && named[0] == '/' ? named : nullptr;
}

std::FILE* StreamOn(int descriptor) {
    std::FILE* stream = fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        const int reason = errno;
        close(descriptor);
        errno = reason;
    }
    return stream;
}

// Made by a unique name in `folder`, whose name is removed at once.
std::FILE* UnlinkedFileIn(const char* folder) {
    char path[MAX_PATH_LENGTH + 1];
    const int length = std::snprintf(path, sizeof path, "%s/d88cut-XXXXXX", folder);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    const int descriptor = mkstemp(path);
    if (descriptor < 0) {
        return nullptr;
    }
    unlink(path);
    return StreamOn(descriptor);
}

#ifdef O_TMPFILE
// The failures of a system or file system that has no O_TMPFILE.
bool NoTmpfileHere(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }
#endif

}  // namespace

// Without a name at all where the system can (O_TMPFILE), otherwise by a
// name removed at once: the C library's in the system's folder.
std::FILE* OpenTemporaryFile() {
    const char* named = FolderOfTmpdir();
#ifdef O_TMPFILE
    const int descriptor = open(named != nullptr ? named : P_tmpdir, O_TMPFILE | O_RDWR, 0600);
    if (descriptor >= 0) {
        return StreamOn(descriptor);
    }
    // A folder of TMPDIR that cannot be used says why; it is not passed by.
    if (named != nullptr && !NoTmpfileHere(errno)) {
        return nullptr;
    }
#endif
    return named != nullptr ? UnlinkedFileIn(named) : std::tmpfile();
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

// realpath writes up to PATH_MAX bytes, which `named` must hold.
TargetFile InspectTarget(const char* path, char* named, std::size_t room) {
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
    if (room < PATH_MAX) {
        return TargetFile{TargetKind::Unknown, ENAMETOOLONG, path, false, 0, 0, 0};
    }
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
