// The command line: options and one image operand, in any order, parsed
// with the C library's getopt_long, the commands' options from their table.
#ifndef D88CUT_TOOL_OPTIONS_H
#define D88CUT_TOOL_OPTIONS_H

#include "cli/commands.h"
#include "text/messages.h"
#include "walk/request.h"

struct Options {
    // The commands the options are read against, and the one they ask for.
    const CommandTable* commands = nullptr;
    const CommandRow* command = nullptr;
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

// Reads the arguments into `options`, each command's option as `commands`
// gives it. The parser's state is started afresh on every call, and the
// caller's array is left as it was.
ParseResult ParseOptions(int argc, const char* const* argv, const CommandTable& commands, Options& options);

#endif
