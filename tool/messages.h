// The tool's lines on the standard error stream, and the check of the
// standard output at the end of a run.
#ifndef D88CUT_TOOL_MESSAGES_H
#define D88CUT_TOOL_MESSAGES_H

#if defined(__GNUC__)
#define D88CUT_PRINTF(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define D88CUT_PRINTF(formatIndex, firstArgument)
#endif

// Writes a line to the standard error stream. The standard output is
// flushed first, so that the two streams sent to one file or pipe read in
// the order things happened.
void ReportError(const char* format, ...) D88CUT_PRINTF(1, 2);

// Flushes the standard output; when anything written to it was lost, says
// why on the standard error stream and returns false.
bool FinishStandardOutput();

#endif
