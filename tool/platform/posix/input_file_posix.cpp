// Opening the edited files that a put reads back, without waiting on what
// stands at their names and without following a link that another user
// may have planted.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/open_results.h"
#include "platform/posix/link_rule.h"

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
        return refusal != InputOpen::Failed ? InputRefused(refusal) : InputFailed(errno);
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        const int error = errno;
        close(descriptor);
        return InputFailed(error);
    }
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        return InputRefused(InputOpen::NotAFile);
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
