// Every line the tool writes goes through here: its lines on the standard
// output and the standard error stream, in the form each stream wants, and
// the check of the standard output at the end of a run.
#ifndef D88CUT_TOOL_MESSAGES_H
#define D88CUT_TOOL_MESSAGES_H

#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "text/catalogue.h"

// How the Japanese lines are written: Auto decides for each stream (UTF-8
// on a terminal that shows UTF-8, Shift_JIS elsewhere); the others force
// one form on both. A Windows console gets UTF-16 whatever is asked.
enum class Encoding { Auto,
                      ShiftJis,
                      Utf8 };

// Which language the lines are in: Auto decides for each stream (the
// person's language on a terminal, Japanese where the locale's is, English
// elsewhere; on a file or pipe the lines as they have always been); the
// others force one on both.
enum class Language { Auto,
                      English,
                      Japanese };

// Decides, once for the run, the form and language of each standard stream.
void ChooseTextForms(Encoding encoding, Language language);

// For a process whose standard output is the system's stream, untouched
// before the run: the first ChooseTextForms then gives it a buffer of the
// tool's own, line by line to a terminal, so that the C library need not
// ask the system again what the stream is. A harness that swaps the stream
// for one of its own does not call it.
void BufferStandardOutput();

// Whether the standard output, or the standard error stream, shows the
// characters of UTF-8 text: UTF-8 is its form, or it is a Windows console.
// Otherwise its form is Shift_JIS.
bool OutputTakesUtf8();
bool ErrorTakesUtf8();

// Whether the standard output is Shift_JIS because --encoding asked for it,
// not by default.
bool OutputAskedForShiftJis();

// The system's wording of errno value `error`, in the language and form of
// the standard error stream, for its lines. Not every C library sets errno
// for every stream failure, so 0 reads as an input/output error.
const char* DescribeError(int error);

// The text of `line` in the language and form of the standard output or
// of the standard error stream, for a part of a longer line. A line that
// takes values is formatted by FormatErrorText, which checks them.
const char* OutputText(LineNumber line);
const char* ErrorText(LineNumber line);

// The run's half of the calls below, once the compiler has checked their
// values against the line's texts.
namespace lines {
void SayRow(LineNumber which, ...);                                       // NOLINT(cert-dcl50-cpp)
void ReportRow(LineNumber which, ...);                                    // NOLINT(cert-dcl50-cpp)
int FormatErrorRow(char* into, std::size_t room, LineNumber which, ...);  // NOLINT(cert-dcl50-cpp)
}  // namespace lines

// `which` formatted with `values` into `into`, `room` bytes, as snprintf
// does, in the language and form of the standard error stream: a part of
// a longer line.
template <typename Which, typename... Values, std::enable_if_t<IS_LINE<Which>, int> = 0>
int FormatErrorText(char* into, std::size_t room, Which which, Values... values) {
    lines::CheckValuesOf<Which>(values...);
    return lines::FormatErrorRow(into, room, which.Number(), values...);
}

// The standard output: a line formatted as by printf, text as it is, and
// one of the tool's Japanese lines (given in Shift_JIS).
//
// Say of a format is a C variadic function, against cert-dcl50-cpp,
// because only such a function carries the compiler's format check; Say
// and ReportError of a line check the line's texts the same way, in a
// branch that never runs.
void Say(const char* format, ...) D88CUT_PRINTF_FORMAT(1, 2);  // NOLINT(cert-dcl50-cpp)
void SayText(const char* text);
// `text` and a line end.
void SayLine(const char* text);
// One of the table's lines, formatted with its values.
template <typename Which, typename... Values, std::enable_if_t<IS_LINE<Which>, int> = 0>
void Say(Which which, Values... values) {
    lines::CheckValuesOf<Which>(values...);
    lines::SayRow(which.Number(), values...);
}

// Flushes the standard output, keeping the reason when that fails.
void FlushStandardOutput();

// One of the table's lines on the standard error stream. The standard output is flushed first, so that
// the two streams sent to one file or pipe read in the order things
// happened.
template <typename Which, typename... Values, std::enable_if_t<IS_LINE<Which>, int> = 0>
void ReportError(Which which, Values... values) {
    lines::CheckValuesOf<Which>(values...);
    lines::ReportRow(which.Number(), values...);
}

// While kept, every line of ReportError is also kept, in UTF-8 and without
// the stream's own form, until taken: for a document that tells them. The
// keeping ends, and what was kept is dropped, with KeepErrorLines(false).
void KeepErrorLines(bool keep);
// What was kept since the last take, and the keeping goes on empty.
const char* TakeKeptErrorLines();

// Flushes the standard output; when anything written to it was lost, says
// why on the standard error stream and returns false.
bool FinishStandardOutput();

#endif
