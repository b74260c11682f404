// The command line: options and one image operand, in any order, parsed
// with the C library's getopt_long.
#ifndef D88CUT_TOOL_OPTIONS_H
#define D88CUT_TOOL_OPTIONS_H

#include "text/messages.h"
#include "walk/request.h"

enum class Mode { Cut,
                  List,
                  Put,
                  Merge,
                  Help,
                  Version };

struct Options {
    Mode mode = Mode::Cut;
    Encoding encoding = Encoding::Auto;  // --encoding: the form of the Japanese lines
    Language language = Language::Auto;  // --lang: the language of the lines
    // The image operand and -d, -i, -p, -n, --json and -s: what the walk
    // over the image file is asked to do.
    Request request;
};

enum class ParseResult {
    Run,        // `options` says what to do
    UsageLine,  // no option and not exactly one argument: the usage line, as ever
    Failed,     // an option error, already reported on the standard error stream
};

// The program name as invoked, for the usage line.
const char* ProgramName(int argc, const char* const* argv);

// Reads the arguments into `options`. The parser's state is started afresh
// on every call, and the caller's array is left as it was.
ParseResult ParseOptions(int argc, const char* const* argv, Options& options);

#endif
