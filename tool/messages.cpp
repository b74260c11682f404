#include "messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Whether a flush failed, and errno then: a later flush may succeed or fail
// for another reason, but the lines were lost at the first.
bool standardOutputLost = false;
int standardOutputError = 0;

}  // namespace

const char* DescribeError(int error) { return std::strerror(error != 0 ? error : EIO); }

void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && !standardOutputLost) {
        standardOutputLost = true;
        standardOutputError = errno;
    }
}

void ReportError(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    FlushStandardOutput();
    va_list values;
    va_start(values, format);
    // The analyzer of clang-tidy 14 loses the va_start above when it has
    // checked another file before this one, and only then.
    std::vfprintf(stderr, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(values);
}

bool FinishStandardOutput() {
    FlushStandardOutput();
    if (!standardOutputLost && std::ferror(stdout) == 0) {
        return true;
    }
    const int reason = standardOutputError;
    standardOutputLost = false;
    standardOutputError = 0;
    std::clearerr(stdout);
    std::fprintf(stderr, "cannot write standard output: %s\n", DescribeError(reason));
    return false;
}
