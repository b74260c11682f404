// Opening the edited files that a put reads back, without waiting on what
// stands at their names and without following a link that another user
// may have planted.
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

#include "platform/link_rule.h"
#endif

namespace {

InputFile Failed(int error) {
    if (error == ENOENT) {
        return InputFile{InputOpen::Missing, -1, 0, 0};
    }
    return InputFile{InputOpen::Failed, -1, error != 0 ? error : EIO, 0};
}

InputFile Refused(InputOpen why) { return InputFile{why, -1, 0, 0}; }

}  // namespace

#ifdef _WIN32

namespace {

wchar_t wide[WIDE_PATH_ROOM];

}  // namespace

InputFile OpenInputFile(const char* path) {
    if (!ToWide(path, wide)) {
        return Failed(EINVAL);
    }
    // A folder cannot be opened as a file here at all.
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Refused(InputOpen::NotAFile);
    }
    const int descriptor = _wopen(wide, _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        return Failed(errno);
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &size) == 0) {
        _close(descriptor);
        return Refused(InputOpen::NotAFile);
    }
    return InputFile{InputOpen::Opened, descriptor, 0, size.QuadPart};
}

long long ReadFrom(int descriptor, std::uint8_t* bytes, std::size_t room) {
    const unsigned chunk = room > 0x40000000U ? 0x40000000U : static_cast<unsigned>(room);
    return _read(descriptor, bytes, chunk);
}

#else

namespace {

constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

// A link at `path` is followed where it may be; a FIFO opened for reading
// does not wait for a writer.
int OpenFollowing(const char* path, InputOpen& refusal) {
    const int descriptor = open(path, READ_FLAGS | O_NOFOLLOW);
    if (descriptor >= 0 || errno != ELOOP) {
        return descriptor;
    }
    struct stat link {};
    if (lstat(path, &link) != 0) {
        return -1;
    }
    if (S_ISLNK(link.st_mode) && LinkIsForeign(path, link)) {
        refusal = InputOpen::ForeignLink;
        return -1;
    }
    return open(path, READ_FLAGS);
}

}  // namespace

InputFile OpenInputFile(const char* path) {
    InputOpen refusal = InputOpen::Failed;
    const int descriptor = OpenFollowing(path, refusal);
    if (descriptor < 0) {
        return refusal != InputOpen::Failed ? Refused(refusal) : Failed(errno);
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        const int error = errno;
        close(descriptor);
        return Failed(error);
    }
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        return Refused(InputOpen::NotAFile);
    }
    return InputFile{InputOpen::Opened, descriptor, 0, static_cast<std::int64_t>(status.st_size)};
}

long long ReadFrom(int descriptor, std::uint8_t* bytes, std::size_t room) {
    ssize_t got = 0;
    do {
        got = read(descriptor, bytes, room);
    } while (got < 0 && errno == EINTR);
    return got;
}

#endif
