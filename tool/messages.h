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

// Writes a line to the standard error stream, formatted as by printf. The
// standard output is flushed first, so that the two streams sent to one
// file or pipe read in the order things happened.
template <typename... Values>
void ReportError(const char* format, Values... values) {
    FlushStandardOutput();
    std::fprintf(stderr, format, values...);
}

// Flushes the standard output; when anything written to it was lost, says
// why on the standard error stream and returns false.
bool FinishStandardOutput();

#endif
