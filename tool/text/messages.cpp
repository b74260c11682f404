#include "messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform.h"
#include "shift_jis.h"

namespace {

enum class TextForm { ShiftJis,
                      Utf8,
                      Console };

TextForm outputForm = TextForm::ShiftJis;
TextForm errorForm = TextForm::ShiftJis;

// Whether a write to the standard output failed, and errno then: a later
// flush may succeed or fail for another reason, but the lines were lost at
// the first.
bool standardOutputLost = false;
int standardOutputError = 0;

// Room for a line on a console or in UTF-8: the longest is one that names
// a path, and a command line holds at most 32,767 UTF-16 units.
char line[4 * 32768];

void LoseStandardOutput(int reason) {
    if (!standardOutputLost) {
        standardOutputLost = true;
        standardOutputError = reason;
    }
}

TextForm FormOf(std::FILE* stream, Encoding encoding) {
    if (StreamIsConsole(stream)) {
        return TextForm::Console;
    }
    switch (encoding) {
    case Encoding::ShiftJis: return TextForm::ShiftJis;
    case Encoding::Utf8: return TextForm::Utf8;
    default: return TerminalShowsUtf8(stream) ? TextForm::Utf8 : TextForm::ShiftJis;
    }
}

// `text` (UTF-8, or Shift_JIS when `shiftJis`) on `stream` in its form;
// false when a console write failed.
bool Write(std::FILE* stream, TextForm form, const char* text, bool shiftJis) {
    if (shiftJis && form != TextForm::ShiftJis && ShiftJisToUtf8(text, line, sizeof line)) {
        text = line;
    }
    if (form == TextForm::Console) {
        return WriteToConsole(stream, text);
    }
    std::fputs(text, stream);
    return true;
}

void WriteOutput(const char* text, bool shiftJis) {
    if (!Write(stdout, outputForm, text, shiftJis)) {
        LoseStandardOutput(EIO);
    }
}

void WriteError(const char* text, bool shiftJis) {
    FlushStandardOutput();
    Write(stderr, errorForm, text, shiftJis);
}

}  // namespace

void ChooseTextForms(Encoding encoding) {
    outputForm = FormOf(stdout, encoding);
    errorForm = FormOf(stderr, encoding);
}

bool OutputTakesUtf8() { return outputForm != TextForm::ShiftJis; }

const char* DescribeError(int error) { return std::strerror(error != 0 ? error : EIO); }

void Say(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    va_list values;
    va_start(values, format);
    if (outputForm == TextForm::Console) {
        std::vsnprintf(line, sizeof line, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
        WriteOutput(line, false);
    } else {
        // The analyzer of clang-tidy 14 loses the va_start above when it has
        // checked another file before this one, and only then.
        std::vfprintf(stdout, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
    }
    va_end(values);
}

void SayText(const char* text) {
    if (outputForm == TextForm::Console) {
        WriteOutput(text, false);
    } else {
        std::fputs(text, stdout);
    }
}

void SayLine(const char* text) {
    if (outputForm == TextForm::Console) {
        WriteOutput(text, false);
        WriteOutput("\n", false);
    } else {
        std::puts(text);
    }
}

void SayJapanese(const char* shiftJis) { WriteOutput(shiftJis, true); }

void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0) {
        LoseStandardOutput(errno);
    }
}

void ReportError(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    FlushStandardOutput();
    va_list values;
    va_start(values, format);
    if (errorForm == TextForm::Console) {
        std::vsnprintf(line, sizeof line, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
        Write(stderr, errorForm, line, false);
    } else {
        std::vfprintf(stderr, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
    }
    va_end(values);
}

void ReportJapaneseError(const char* shiftJis) { WriteError(shiftJis, true); }

bool FinishStandardOutput() {
    FlushStandardOutput();
    if (!standardOutputLost && std::ferror(stdout) == 0) {
        return true;
    }
    const int reason = standardOutputError;
    standardOutputLost = false;
    standardOutputError = 0;
    std::clearerr(stdout);
    // Not through ReportError, whose flush of the standard output could
    // fail again and be kept for a later run of the same process.
    std::snprintf(line, sizeof line, "cannot write standard output: %s\n", DescribeError(reason));
    Write(stderr, errorForm, line, false);
    return false;
}
