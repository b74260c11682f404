#include "cli/run.h"

#include "cli/options.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// The process's walk rooms: as many shared buffers as the title's layout
// needs.
using RunRooms = WalkRooms<SharedBuffersFor(TITLE_LAYOUT)>;
static_assert(RunRooms::Hold(TITLE_LAYOUT), "the process's rooms hold the title's layout");
RunRooms runRooms;

// `command` over `workspace`, and the image files that it opened closed
// again, as a process's end would close them.
int RunOver(Command command, const Request& request, const Workspace& workspace) {
    const int status = command(request, workspace);
    CloseImageFiles(workspace);
    return status;
}

// Checks the command line and runs its command from `commands`, over
// `workspace`, or the process's reader and buffers when it is null.
int RunMode(int argc, const char* const* argv, const CommandTable& commands, const Workspace* workspace) {
    ChooseTextForms(Encoding::Auto, Language::Auto);
    Options options;
    switch (ParseOptions(argc, argv, commands, options)) {
    case ParseResult::UsageLine:
        // The program's name as it was invoked, the usage line's bytes of
        // old on any stream, escapes aside.
        ReportError(Line::Usage, ShownPathIn(ProgramName(argc, argv), ShownEncoding::Utf8));
        ReportError(Line::TryHelp);
        return EXIT_FAILED;
    case ParseResult::Failed: return EXIT_FAILED;
    case ParseResult::Run: break;
    }
    if (options.encoding != Encoding::Auto || options.language != Language::Auto) {
        ChooseTextForms(options.encoding, options.language);
    }
    const CommandRow& command = *options.command;
    if (command.ReadsNoImage()) {
        command.say(commands);
        return EXIT_OK;
    }
    if (workspace != nullptr) {
        return RunOver(command.run, options.request, *workspace);
    }
    return RunOver(command.run, options.request, runRooms.Over(TITLE_LAYOUT));
}

// Lines lost on the way to the standard output are a failure too.
int Finished(int status) { return FinishStandardOutput() ? status : EXIT_FAILED; }

}  // namespace

int RunD88Cut(int argc, const char* const* argv) { return Finished(RunMode(argc, argv, ToolCommands(), nullptr)); }

int RunD88Cut(int argc, const char* const* argv, const CommandTable& commands) {
    return Finished(RunMode(argc, argv, commands, nullptr));
}

int RunD88Cut(int argc, const char* const* argv, const Workspace& workspace) {
    return Finished(RunMode(argc, argv, ToolCommands(), &workspace));
}

void ResetRun() { runRooms.Restart(); }
