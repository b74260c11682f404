#include "text/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "platform/terminal.h"
#include "text/shift_jis.h"

namespace {

enum class TextForm { ShiftJis,
                      Utf8,
                      Console };

// The lines of a stream: as they have always been on a file or pipe (the
// oldest lines Japanese, the others English), English, or Japanese. The
// first is zero, so that the streams' state starts as zeros and takes no
// room in the program file.
enum class Wording { AsEver,
                     English,
                     Japanese };

struct StreamText {
    TextForm form;
    Wording wording;
    bool terminal;
    bool formAskedFor;  // by --encoding
};

// The state of the two streams for the whole process, in one place.
struct StreamState {
    StreamText outputText{TextForm::ShiftJis, Wording::AsEver, false, false};
    StreamText errorText{TextForm::ShiftJis, Wording::AsEver, false, false};
    // Whether a write to the standard output failed, and errno then: a
    // later flush may succeed or fail for another reason, but the lines
    // were lost at the first.
    bool standardOutputLost = false;
    int standardOutputError = 0;
    // Room for a line on a console or in UTF-8: the longest is one that
    // names a path, and a command line holds at most 32,767 UTF-16 units.
    char line[4 * 32768];
    // Texts converted to UTF-8 for a stream, a few at a time: a line and
    // the parts it is made of.
    char converted[4][1024];
    int nextConverted = 0;
    // The standard output's buffer, given to it once, so that the C
    // library need not ask the system what the stream is (as the run has
    // asked already) before the first line.
    char outputBuffer[8192];
    bool bufferWanted = false;
    bool outputBuffered = false;
    // The error lines kept for a document, as the standard error stream's
    // form has them, and the same in UTF-8 when taken.
    bool keepErrors = false;
    char kept[16384];
    std::size_t keptUsed = 0;
    char keptUtf8[3 * sizeof kept];
};

StreamState streams;

void LoseStandardOutput(int reason) {
    if (!streams.standardOutputLost) {
        streams.standardOutputLost = true;
        streams.standardOutputError = reason;
    }
}

// The stream is asked once whether it is a terminal; the locale only for
// a terminal.
StreamText TextOfStream(std::FILE* stream, Encoding encoding, Language language) {
    const bool console = StreamIsConsole(stream);
    const bool terminal = console || StreamIsTerminal(stream);
    StreamText text{TextForm::ShiftJis, Wording::AsEver, terminal, false};
    if (console) {
        text.form = TextForm::Console;
    } else if (encoding != Encoding::Auto) {
        text.form = encoding == Encoding::Utf8 ? TextForm::Utf8 : TextForm::ShiftJis;
        text.formAskedFor = true;
    } else if (terminal && TerminalShowsUtf8()) {
        text.form = TextForm::Utf8;
    }
    if (language != Language::Auto) {
        text.wording = language == Language::Japanese ? Wording::Japanese : Wording::English;
    } else if (terminal) {
        text.wording = PersonReadsJapanese() ? Wording::Japanese : Wording::English;
    }
    return text;
}

// Shift_JIS `shiftJis` in the form of `text`'s stream.
const char* InFormOf(const StreamText& text, const char* shiftJis) {
    if (text.form == TextForm::ShiftJis) {
        return shiftJis;
    }
    char* into = streams.converted[streams.nextConverted];
    streams.nextConverted = (streams.nextConverted + 1) % 4;
    return ShiftJisToUtf8(shiftJis, into, sizeof streams.converted[0]) ? into : shiftJis;
}

const char* TextFor(const StreamText& text, LineNumber which) {
    const LineText& row = TextOf(which);
    const bool japanese = text.wording == Wording::Japanese || (text.wording == Wording::AsEver && row.oldest);
    return japanese ? InFormOf(text, row.japanese) : row.english;
}

// `text` (UTF-8, or the stream's form) on `stream`; false when a console
// write failed.
bool Write(std::FILE* stream, TextForm form, const char* text) {
    if (form == TextForm::Console) {
        return WriteToConsole(stream, text);
    }
    std::fputs(text, stream);
    return true;
}

void WriteOutput(const char* text) {
    if (!Write(stdout, streams.outputText.form, text)) {
        LoseStandardOutput(EIO);
    }
}

// The formats below are the callers' own, which the compiler checked at
// their calls, as it cannot here: Say's format by its attribute, a line's
// values against both its texts.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif

// A format and its values on `stream`: through the line buffer for a
// console, straight to the stream elsewhere.
void WriteFormatted(std::FILE* stream, TextForm form, const char* format, va_list values) {
    if (form == TextForm::Console) {
        std::vsnprintf(streams.line, sizeof streams.line, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
        if (!Write(stream, form, streams.line) && stream == stdout) {
            LoseStandardOutput(EIO);
        }
    } else {
        std::vfprintf(stream, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
    }
}

int FormatText(char* into, std::size_t room, const char* format, va_list values) {
    return std::vsnprintf(into, room, format, values);  // NOLINT(clang-analyzer-valist.Uninitialized)
}

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

void ChooseTextForms(Encoding encoding, Language language) {
    streams.outputText = TextOfStream(stdout, encoding, language);
    streams.errorText = TextOfStream(stderr, encoding, language);
    if (streams.bufferWanted && !streams.outputBuffered) {
        // A line at a time to a terminal, as the C library would have it.
        const int mode = streams.outputText.terminal ? _IOLBF : _IOFBF;
        std::setvbuf(stdout, streams.outputBuffer, mode, sizeof streams.outputBuffer);
        streams.outputBuffered = true;
    }
}

void BufferStandardOutput() { streams.bufferWanted = true; }

bool OutputTakesUtf8() { return streams.outputText.form != TextForm::ShiftJis; }

bool ErrorTakesUtf8() { return streams.errorText.form != TextForm::ShiftJis; }

bool OutputAskedForShiftJis() { return streams.outputText.form == TextForm::ShiftJis && streams.outputText.formAskedFor; }

const char* DescribeError(int error) {
    if (error == FOREIGN_LINK) {
        return ErrorText(Line::ForeignLink);
    }
    const int reason = error != 0 ? error : EIO;
    const char* japanese = streams.errorText.wording == Wording::Japanese ? JapaneseReason(reason) : nullptr;
    return japanese != nullptr ? InFormOf(streams.errorText, japanese) : std::strerror(reason);
}

const char* OutputText(LineNumber line) { return TextFor(streams.outputText, line); }

const char* ErrorText(LineNumber line) { return TextFor(streams.errorText, line); }

// The analyzer of clang-tidy 14 loses a va_start when it has checked
// another file before this one, and only then.
void Say(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    va_list values;
    va_start(values, format);
    WriteFormatted(stdout, streams.outputText.form, format, values);
    va_end(values);
}

void lines::SayRow(LineNumber which, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    va_list values;
    va_start(values, which);
    WriteFormatted(stdout, streams.outputText.form, OutputText(which), values);
    va_end(values);
}

void SayText(const char* text) {
    if (streams.outputText.form == TextForm::Console) {
        WriteOutput(text);
    } else {
        std::fputs(text, stdout);
    }
}

void SayLine(const char* text) {
    if (streams.outputText.form == TextForm::Console) {
        WriteOutput(text);
        WriteOutput("\n");
    } else {
        std::puts(text);
    }
}

void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0) {
        LoseStandardOutput(errno);
    }
}

namespace {

// Adds the line to those kept, as far as the room holds it.
void KeepErrorLine(const char* format, va_list values) {
    const std::size_t room = sizeof streams.kept - streams.keptUsed;
    const int written = FormatText(streams.kept + streams.keptUsed, room, format, values);
    if (written > 0) {
        streams.keptUsed += std::min(static_cast<std::size_t>(written), room - 1);
    }
}

}  // namespace

void lines::ReportRow(LineNumber which, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    FlushStandardOutput();
    va_list values;
    va_start(values, which);
    if (streams.keepErrors) {
        va_list kept;
        va_copy(kept, values);
        KeepErrorLine(ErrorText(which), kept);
        va_end(kept);
    }
    WriteFormatted(stderr, streams.errorText.form, ErrorText(which), values);
    va_end(values);
}

void KeepErrorLines(bool keep) {
    streams.keepErrors = keep;
    streams.keptUsed = 0;
    streams.kept[0] = '\0';
}

const char* TakeKeptErrorLines() {
    const std::size_t used = streams.keptUsed;
    streams.kept[used] = '\0';
    streams.keptUsed = 0;
    if (streams.errorText.form != TextForm::ShiftJis) {
        std::copy_n(streams.kept, used + 1, streams.keptUtf8);
        return streams.keptUtf8;
    }
    return ShiftJisToUtf8(streams.kept, streams.keptUtf8, sizeof streams.keptUtf8) ? streams.keptUtf8 : streams.kept;
}

int lines::FormatErrorRow(char* into, std::size_t room, LineNumber which, ...) {  // NOLINT(cert-dcl50-cpp): see the header
    va_list values;
    va_start(values, which);
    const int length = FormatText(into, room, ErrorText(which), values);
    va_end(values);
    return length;
}

bool FinishStandardOutput() {
    FlushStandardOutput();
    if (!streams.standardOutputLost && std::ferror(stdout) == 0) {
        return true;
    }
    const int reason = streams.standardOutputError;
    streams.standardOutputLost = false;
    streams.standardOutputError = 0;
    std::clearerr(stdout);
    // Not through ReportError, whose flush of the standard output could
    // fail again and be kept for a later run of the same process.
    FormatErrorText(streams.line, sizeof streams.line, Line::CannotWriteOutput, DescribeError(reason));
    Write(stderr, streams.errorText.form, streams.line);
    return false;
}
