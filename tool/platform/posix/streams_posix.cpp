// The POSIX systems' side of streams.h and arguments.h (and the page's,
// whose system is emscripten's).
#include "platform/arguments.h"
#include "platform/streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/posix/path_walk.h"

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
    // A write past the limit on a file's size (ulimit -f) then fails with
    // EFBIG, and its file is removed as any that fails, rather than the
    // process ending with SIGXFSZ and leaving the file's first part.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool OwnOutputBufferSavesCalls() { return true; }

Arguments Utf8Arguments(int argc, char** argv, ArgumentRoom&) { return Arguments{argc, argv}; }

namespace {

// A stream of `mode` over `descriptor`, which it then owns; null, with
// errno and the descriptor closed.
std::FILE* StreamOver(int descriptor, const char* mode) {
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, mode);
    if (stream == nullptr) {
        const int reason = errno;
        close(descriptor);
        errno = reason;
    }
    return stream;
}

}  // namespace

std::FILE* OpenImageFile(const char* path) { return StreamOver(OpenWalked(path, O_RDONLY), "rb"); }

std::FILE* OpenStandardInput() { return StreamOver(dup(STDIN_FILENO), "rb"); }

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

// Reading and writing, for a temporary file.
std::FILE* StreamOn(int descriptor) { return StreamOver(descriptor, "w+b"); }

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
