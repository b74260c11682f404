// The POSIX side of file_identity.h: what stat says of a file.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

// A time of the system's, in nanoseconds since 1970, as far as 64 bits go.
std::int64_t Nanoseconds(const timespec& time) {
    const auto seconds = static_cast<std::int64_t>(time.tv_sec);
    // One second short of the most that fits, so that the nanoseconds added below cannot overflow:
    // 9223372035 seconds and 999999999 nanoseconds still fit.
    constexpr std::int64_t LIMIT = INT64_MAX / 1000000000 - 1;
    const std::int64_t kept = seconds > LIMIT ? LIMIT : seconds < -LIMIT ? -LIMIT
                                                                         : seconds;
    // Before 1970 the seconds are negative but the nanoseconds still count forward: -1 and
    // 500000000 give -500000000.
    return kept * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}

void Identify(const struct stat& status, FileIdentity& identity) {
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modified = Nanoseconds(status.st_mtim);
    identity.changed = Nanoseconds(status.st_ctim);
    // The file type bits are dropped: 0100644 becomes 0644.
    identity.permissions = status.st_mode & 07777U;
}

}  // namespace

bool IdentityOf(std::FILE* stream, FileIdentity& identity) {
    struct stat status {};
    // Asks the open descriptor, so a rename meanwhile changes nothing; on failure `identity` is
    // left as it was.
    if (fstat(fileno(stream), &status) != 0) {
        return false;
    }
    Identify(status, identity);
    return true;
}

bool IdentityOfPath(const char* path, FileIdentity& identity) {
    struct stat status {};
    // Follows links, so the identity is that of the target.
    if (stat(path, &status) != 0) {
        return false;
    }
    Identify(status, identity);
    return true;
}

bool SameFile(const char* first, const char* second) {
    struct stat a {};
    struct stat b {};
    // Inode numbers are unique only within a device, so both must match; a name that cannot be
    // looked at gives false.
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
