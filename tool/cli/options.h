// The command line: options and one image operand, in any order, parsed
// with the C library's getopt_long.
#ifndef D88CUT_TOOL_OPTIONS_H
#define D88CUT_TOOL_OPTIONS_H

#include "text/messages.h"

enum class Mode { Cut,
                  List,
                  Put,
                  Help,
                  Version };

struct Options {
    Mode mode = Mode::Cut;
    const char* image = nullptr;         // the one operand
    const char* directory = nullptr;     // -d: where the files go; null for the current folder
    int imageNumber = 0;                 // -i: the one image looked at, from 1; 0 for every image
    Encoding encoding = Encoding::Auto;  // --encoding: the form of the Japanese lines
    Language language = Language::Auto;  // --lang: the language of the lines
    const char* putTarget = nullptr;     // -p: the new image file that edited files are put into
    bool dryRun = false;                 // -n: every check of -p, and nothing written
    bool json = false;                   // --json: the list as one JSON document
    bool salvage = false;                // -s: every sector that is there read, no area stopping the cut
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
