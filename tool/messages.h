// The tool's lines on the standard error stream, and the check of the
// standard output at the end of a run.
#ifndef D88CUT_TOOL_MESSAGES_H
#define D88CUT_TOOL_MESSAGES_H

#include <cstdio>

// The system's wording of errno value `error`. Not every C library sets
// errno for every stream failure, so 0 reads as an input/output error.
const char* DescribeError(int error);

// Flushes the standard output, keeping the reason when that fails.
void FlushStandardOutput();

// The compiler checks the arguments of printf-like functions against their
// format where it can.
#if defined(__GNUC__) || defined(__clang__)
#define D88CUT_PRINTF_FORMAT(formatIndex, firstValue) \
    __attribute__((format(printf, formatIndex, firstValue)))
#else
#define D88CUT_PRINTF_FORMAT(formatIndex, firstValue)
#endif

// Writes a line to the standard error stream, formatted as by printf. The
// standard output is flushed first, so that the two streams sent to one
// file or pipe read in the order things happened.
//
// A C variadic function, against cert-dcl50-cpp, because only such a
// function carries the compiler's format check.
void ReportError(const char* format, ...) D88CUT_PRINTF_FORMAT(1, 2);  // NOLINT(cert-dcl50-cpp)

// Flushes the standard output; when anything written to it was lost, says
// why on the standard error stream and returns false.
bool FinishStandardOutput();

#endif
