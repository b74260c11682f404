#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The reason of the first failed flush: a later flush may succeed or fail
// for another reason, but the lines were lost then.
int standardOutputError = 0;

}  // namespace

void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && standardOutputError == 0) {
        // Not every C library sets errno for every stream failure.
        standardOutputError = errno != 0 ? errno : EIO;
    }
}

bool FinishStandardOutput() {
    FlushStandardOutput();
    if (standardOutputError == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    const int reason = standardOutputError != 0 ? standardOutputError : EIO;
    standardOutputError = 0;
    std::clearerr(stdout);
    std::fprintf(stderr, "cannot write standard output: %s\n", std::strerror(reason));
    return false;
}
