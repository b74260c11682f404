// Opening the edited files that a put reads back, without waiting on what
// stands at their names and without following a link that another user
// may have planted, anywhere on the way.
#include "platform/descriptors.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/open_results.h"
#include "platform/posix/path_walk.h"

// A FIFO opened for reading does not wait for a writer; what is opened is
// judged by its descriptor.
InputFile OpenInputFile(const NameInFolder& at) {
    const int descriptor = OpenWalkedAt(at.folder, at.name, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) {
        return errno == FOREIGN_LINK ? InputRefused(InputOpen::ForeignLink) : InputFailed(errno);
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
