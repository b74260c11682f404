/*
 * Runs the tool from arguments to exit status. A default choice of text forms stands while the
 * options are parsed, one mode then runs, and the standard output is checked last, so that lost
 * output turns even a successful mode into a failure.
 */
#include "d88cut.h"

#include "cut.h"
#include "help.h"
#include "listing.h"
#include "messages.h"
#include "options.h"
#include "put.h"

namespace {

int RunMode(const Options& options) {
    switch (options.mode) {
    case Mode::Help: PrintHelp(); return EXIT_OK;
    case Mode::Version: PrintVersion(); return EXIT_OK;
    case Mode::List: return ListImageFile(options);
    case Mode::Put: return PutImageFile(options);
    // Any mode not named above cuts.
    default: return CutImageFile(options);
    }
}

}  // namespace

int RunD88Cut(int argc, const char* const* argv) {
    ChooseTextForms(Encoding::Auto);
    Options options;
    switch (ParseOptions(argc, argv, options)) {
    case ParseResult::UsageLine:
        ReportError("Usage: %s [d88file]\n", ProgramName(argc, argv));
        return EXIT_FAILED;
    case ParseResult::Failed:
        return EXIT_FAILED;
    default:
        break;
    }
    // Auto is already in force from before the parsing, so only an explicit encoding needs a
    // second choice.
    if (options.encoding != Encoding::Auto) {
        ChooseTextForms(options.encoding);
    }
    const int status = RunMode(options);
    // Lines lost on the way to the standard output are a failure too.
    return FinishStandardOutput() ? status : EXIT_FAILED;
}
